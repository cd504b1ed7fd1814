/*
 * Reads a data file in two stages. ReadHeader collects the text before "<items", and
 * ReadHeaderValues parses it with the document reader into the list's header fields, which are
 * stored only for core files. ReadDataFile then hands chunks, each cut after its last "</item>",
 * to ItemsReader. ItemsReader maps tag names to elements and forwards them to a core or an
 * extended item handler. When the system code page is not UTF-8, the text is converted to it
 * before parsing.
 */
#include "sitedata/data_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"
#include "parsing/sgml_doc_reader.h"
#include "sitedata/data_file_items.h"
#include "sitedata/data_file_names.h"
#include "sitedata/data_file_scanner.h"
#include "sitedata/data_file_values.h"
#include "sitedata/uri_list.h"

namespace velmora {
namespace {

using E = DataFileElement;

constexpr std::size_t kHeaderStep = 1024;
constexpr std::string_view kItemsTag = "<items";
constexpr std::string_view kItemEnd = "</item>";

// Owns a read-only descriptor. size_ stays 0 when open or fstat fails, and at_end_ is set for good
// once a read returns nothing or fails.
class InputFile {
 public:
  explicit InputFile(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat info {};
    if (fd_ >= 0 && fstat(fd_, &info) == 0) size_ = static_cast<std::size_t>(info.st_size);
  }
  ~InputFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  bool AtEnd() const { return at_end_; }
  std::size_t Size() const { return size_; }

  // Appends up to `count` bytes to `buffer`; fewer only at the end of the file (or on
  // a read error, which ends the reading like the end of the file).
  void Append(std::string& buffer, std::size_t count) {
    const std::size_t old_size = buffer.size();
    buffer.resize(old_size + count);
    std::size_t got = 0;
    while (got < count) {
      const ssize_t n = ::read(fd_, buffer.data() + old_size + got, count - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        at_end_ = true;
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    buffer.resize(old_size + got);
  }

 private:
  int fd_;
  std::size_t size_ = 0;
  bool at_end_ = false;
};

// Reads the text before "<items" in steps of 1,024 bytes. On success `header` holds it
// and `rest` the bytes read from "<items" on.
bool ReadHeader(InputFile& file, std::string& header, std::string& rest) {
  std::string data;
  while (!file.AtEnd()) {
    // The search restarts five bytes before the old end, so a "<items" split across two reads is
    // still found. For example, with 1,024 bytes held, the search begins at 1,019.
    const std::size_t searched = data.size() < kItemsTag.size() - 1 ? 0 : data.size() - (kItemsTag.size() - 1);
    file.Append(data, kHeaderStep);
    const std::size_t found = data.find(kItemsTag, searched);
    if (found != std::string::npos) {
      rest = data.substr(found);
      data.resize(found);
      header = std::move(data);
      return true;
    }
  }
  // With no "<items" before the end of the file, the caller reads nothing.
  return false;
}

std::string FromFileText(std::string_view text) {
  return SystemCodePageIsUtf8() ? std::string(text) : Utf8ToCodePage(text);
}

// The header's values, read with the document reader.
void ReadHeaderValues(std::string_view text, TkxUriList& list, bool core_file) {
  TkxElementExCore element;
  TkxSgmlDocReader::InitElement(text, element);
  E section = E::None;  // meta, structure or totals
  E current = E::None;  // the open value element
  std::string value;
  for (int32_t position = 0;;) {
    TkxSgmlDocReader::ReadElement(text, position, element);
    if (element.Result.ElementStart < 0) break;
    // The position always advances by at least one character, so a reader that leaves its cursor
    // in place cannot loop.
    position = std::max(element.Result.Cursor, position + 1);
    const TkxElementKind kind = element.Result.Kind;
    if (kind == TkxElementKind::ekText) {
      // Only text inside an open value element is kept, and each text piece replaces the previous
      // one, so the last piece before the end tag wins.
      if (current != E::None) {
        value.assign(
            text.substr(static_cast<std::size_t>(element.Result.ElementStart),
                        static_cast<std::size_t>(element.Result.ElementEnd - element.Result.ElementStart + 1)));
      }
      continue;
    }
    if (kind != TkxElementKind::ekStartTag && kind != TkxElementKind::ekEndTag) continue;
    const E name = FindDataFileElement(TkxSgmlDocReader::ElementName(text, element));
    if (kind == TkxElementKind::ekStartTag) {
      // Sections are tracked apart from value elements, so a section's own end tag never closes a
      // value element.
      if (name == E::Meta || name == E::Structure || name == E::Totals) {
        section = name;
      } else {
        current = name;
        value.clear();
      }
      continue;
    }
    if (name == section) {
      section = E::None;
      continue;
    }
    if (name != current) continue;
    current = E::None;
    auto total = [&]() { return static_cast<uint32_t>(XmlTextToIntegerIn(value, 0, 0, UINT32_MAX)); };
    // Values outside a known section, and all header values of an extended file, are parsed and
    // then dropped.
    if (section == E::Meta && core_file) {
      // "version" is not checked, and "fast" needs no action: both name forms are read
      // in either mode.
      if (name == E::DataExRefs) list.DataExRefs = XmlTextToBool(value);
      if (name == E::DataExSres) list.DataExSres = XmlTextToBool(value);
    } else if (section == E::Structure && core_file) {
      if (name == E::Kidi) list.IdCounter = total();
      if (name == E::RootPath) list.RootPath = XmlDecodeText(TrimBlanks(value));
    } else if (section == E::Totals && core_file) {
      switch (name) {
        case E::AllPagesTo:
          list.AllPagesTo = total();
          break;
        case E::MinPagesTo:
          list.MinPagesTo = total();
          break;
        case E::MaxPagesTo:
          list.MaxPagesTo = total();
          break;
        case E::AllRefersTo:
          list.AllRefersTo = total();
          break;
        case E::MinRefersTo:
          list.MinRefersTo = total();
          break;
        case E::MaxRefersTo:
          list.MaxRefersTo = total();
          break;
        default:
          break;
      }
    }
  }
}

// Feeds the tags of the items to the handler and reports progress per item.
class ItemsReader {
 public:
  ItemsReader(DataFileItemHandler& handler, const DataFileProgress& progress, std::size_t file_size)
      : handler_(handler), progress_(progress), file_size_(file_size) {}

  void Read(std::string_view chunk) {
    std::size_t pos = 0;
    DataFileTag tag;
    while (NextDataFileTag(chunk, pos, tag)) {
      const E element = FindDataFileElement(tag.Name);
      if (element == E::None) continue;
      if (tag.IsEnd) {
        handler_.End(element);
        if (element == E::Item) ItemDone();
        continue;
      }
      if (element == E::Items) {
        // The "c" attribute of <items> gives the expected item count, which ItemDone uses as the
        // base of the percentage.
        expected_ = XmlTextToIntegerIn(DataFileTagAttribute(tag.Attributes, "c").value_or(""), 0, 0, INT32_MAX);
        handler_.ExpectItems(expected_, file_size_);
        continue;
      }
      // The handler gets the chunk size. A self-closing tag gets its End call right after Start.
      handler_.Start(element, tag, chunk.size());
      if (tag.SelfClosing) handler_.End(element);
    }
  }

 private:
  void ItemDone() {
    ++items_;
    // Nothing is reported without a progress target or a positive expected count; this also keeps
    // the division from dividing by zero.
    if (!progress_ || expected_ <= 0) return;
    // The percentage is clamped to 100 when more items arrive than were announced. For example,
    // 250 of 1,000 items gives 25, which is reported only when it differs from the last value.
    const int32_t percent = static_cast<int32_t>(std::min<int64_t>(items_ * 100 / expected_, 100));
    if (percent != last_percent_) {
      last_percent_ = percent;
      progress_(100, percent);
    }
  }

  DataFileItemHandler& handler_;
  const DataFileProgress& progress_;
  std::size_t file_size_;
  int64_t expected_ = 0;
  int64_t items_ = 0;
  int32_t last_percent_ = 0;
};

}  // namespace

bool ReadDataFile(TkxUriList& list, const std::filesystem::path& file_path, bool fast, const DataFileIndexes* indexes,
                  const DataFileProgress& progress, std::size_t chunk_size) {
  InputFile file(file_path);
  if (!file.IsOpen()) return false;
  std::string header;
  std::string pending;
  if (!ReadHeader(file, header, pending)) return false;
  // Null indexes mark a core file, the only kind whose header values are stored. The header text
  // is released right after parsing.
  ReadHeaderValues(FromFileText(header), list, indexes == nullptr);
  header = std::string();

  std::unique_ptr<DataFileItemHandler> handler =
      indexes == nullptr ? MakeCoreItemHandler(list) : MakeExtendedItemHandler(list, fast, *indexes);
  ItemsReader items(*handler, progress, file.Size());
  // A floor of seven bytes keeps a zero chunk_size from requesting nothing on every pass.
  chunk_size = std::max<std::size_t>(chunk_size, kItemEnd.size());
  pending.reserve(chunk_size);
  std::size_t wanted = chunk_size;
  for (;;) {
    if (pending.size() < wanted && !file.AtEnd()) file.Append(pending, wanted - pending.size());
    // The chunk is cut after its last complete item. The remainder stays in pending, and the next
    // read completes it.
    const std::size_t last = pending.rfind(kItemEnd);
    if (last == std::string::npos) {
      // Text after the last "</item>", such as the closing tags, is never handed to the items
      // reader.
      if (file.AtEnd()) break;
      // One item is larger than the chunk: read on until it is whole.
      wanted = pending.size() * 2;
      continue;
    }
    const std::size_t cut = last + kItemEnd.size();
    // Each cut holds whole items, so converting it separately never splits a multibyte UTF-8
    // sequence.
    if (SystemCodePageIsUtf8()) {
      items.Read(std::string_view(pending).substr(0, cut));
    } else {
      items.Read(Utf8ToCodePage(std::string_view(pending).substr(0, cut)));
    }
    pending.erase(0, cut);
    wanted = chunk_size;
  }
  return true;
}

}  // namespace velmora
