/*
 * Reads a core data file's items into a TkxUriList. The reader calls ExpectItems with the item
 * count, then Start and End for each tag. An Item start opens a fresh TkxUriInfo that this handler
 * owns. Tags inside imd set its ID and crawl-state bits; other tags set its texts, codes and
 * counts. When the item ends, or the next one starts, the record gets its path and an ID and is
 * handed to the list. The root and relative parts of the address are collected separately and
 * joined only then.
 */
#include <algorithm>
#include <limits>
#include <string>

#include "foundation/ascii_text.h"
#include "foundation/code_tables.h"
#include "sitedata/data_file_items.h"
#include "sitedata/data_file_scope.h"
#include "sitedata/data_file_values.h"
#include "sitedata/uri_address.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"

namespace velmora {
namespace {

using E = DataFileElement;

// The value is clamped to the bounds given as the last two arguments, here the whole uint32 range,
// so the cast keeps it.
uint32_t ReadUnsigned32(std::string_view text) {
  return static_cast<uint32_t>(XmlTextToIntegerIn(text, 0, 0, std::numeric_limits<uint32_t>::max()));
}

// Counters held in 16 bits saturate rather than wrap.
uint16_t ReadUnsigned16(std::string_view text) {
  // For example, a stored 70000 reads as 65535.
  return static_cast<uint16_t>(XmlTextToIntegerIn(text, 0, 0, 0xFFFF));
}

// The bounds are the full int32 range, so the narrowing cast never changes the value.
int32_t ReadSigned32(std::string_view text) {
  return static_cast<int32_t>(
      XmlTextToIntegerIn(text, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

class CoreItemHandler : public DataFileItemHandler {
 public:
  explicit CoreItemHandler(TkxUriList& list) : list_(list) {}
  // Deletes a record still open when reading stops in the middle of an item.
  ~CoreItemHandler() override { delete record_; }

  // Dividing the file's bytes by 16 caps what a false count can reserve. A 1,600-byte file
  // claiming a million items reserves at most 100 more slots. The reservation is added to the
  // index's current count, and the total is kept within int32 for SetCapacity.
  void ExpectItems(int64_t count, std::size_t file_bytes) override {
    // An item takes a few dozen bytes at least, so a count beyond the file's size is
    // not believed.
    const int64_t room = std::min<int64_t>(count, static_cast<int64_t>(file_bytes / 16));
    if (room <= 0) return;
    const int64_t wanted = std::min<int64_t>(list_.PathIndex.Count() + room, INT32_MAX);
    if (wanted > list_.PathIndex.Capacity()) list_.PathIndex.SetCapacity(static_cast<int32_t>(wanted));
  }

  void Start(E element, const DataFileTag& tag, std::size_t /*chunk_bytes*/) override {
    if (element == E::Item) {
      // Starting an item first finishes any earlier item whose end tag never came, so that record
      // still reaches the list.
      FinishItem();
      // Made through the list's rules (with an extension) but without taking an ID:
      // the item's "kid" gives it, else the list's counter does at the item's end.
      record_ = new TkxUriInfo(nullptr, true);
      root_.clear();
      relative_.clear();
      return;
    }
    // Tags outside an item are ignored.
    if (record_ == nullptr) return;
    if (element == E::Imd) {
      in_imd_ = true;
      return;
    }
    if (in_imd_) {
      ReadImd(element, tag.Text);
    } else {
      ReadField(element, tag.Text);
    }
  }

  void End(E element) override {
    if (element == E::Imd) in_imd_ = false;
    if (element == E::Item) FinishItem();
  }

 private:
  void ReadImd(E element, std::string_view value) {
    if (element == E::Kid) {
      record_->ID = ReadUnsigned32(value);
      return;
    }
    // A true flag ORs in its bit. A false one leaves the bit alone and never clears it.
    for (const DataFileFlagElement& flag : DataFileFlagElements()) {
      if (flag.Element == element) {
        if (XmlTextToBool(value)) record_->CrawlState = record_->CrawlState | flag.Bit;
        return;
      }
    }
  }

  void ReadField(E element, std::string_view value) {
    // Text fields are tried first. Only elements they do not claim go on to the number reader.
    if (!ReadTextField(element, value)) ReadNumberField(element, value);
  }

  // The texts, codes and address parts of an item; false for any other element.
  bool ReadTextField(E element, std::string_view value) {
    TkxUriInfo& r = *record_;
    switch (element) {
      case E::Title:
        r.SetTitle(decoder_.Decode(value));
        return true;
      case E::Desc:
        r.SetDescription(decoder_.Decode(value));
        return true;
      case E::Keys:
        r.SetKeywords(decoder_.Decode(value));
        return true;
      case E::AllHeadersText:
        if (r.Extension != nullptr) r.Extension->SetHeadersText(decoder_.Decode(value));
        return true;
      case E::SeaStrs:
        if (r.Extension != nullptr) r.Extension->SetSearchStrings(decoder_.Decode(value));
        return true;
      case E::Charset:
        // Blank values keep the current code instead of looking up an empty name.
        if (!TrimBlanks(value).empty()) r.CharsetCode = CharsetCode(TrimBlanks(value));
        return true;
      case E::Mime:
        if (!TrimBlanks(value).empty()) r.MimeCode = ContentKindCode(TrimBlanks(value));
        return true;
      case E::Lc:
        if (!TrimBlanks(value).empty()) r.LanguageCode = LanguageCode(TrimBlanks(value));
        return true;
      case E::KindExt:
        // Only the layout's white space is trimmed: a control byte ending the address belongs
        // to its extension, which then is no page's.
        if (TrimSpaceTabCrLf(value) == ".html") r.CrawlState = r.CrawlState | kCrawlStatePageLike;
        return true;
      case E::PathRoot:
        root_ = decoder_.Decode(value);
        return true;
      case E::PathRela:
        relative_ = decoder_.Decode(value);
        return true;
      default:
        return false;
    }
  }

  // The counts, times and scores of an item; other elements are ignored.
  void ReadNumberField(E element, std::string_view value) {
    TkxUriInfo& r = *record_;
    switch (element) {
      case E::ResponseCode:
        // The raw code is read as an int and stored as the index ResponseCodeToIndex gives for it.
        r.ResponseCode = ResponseCodeToIndex(static_cast<int>(XmlTextToIntegerIn(value, -1, INT32_MIN, INT32_MAX)));
        break;
      case E::ResponseTimeOuter:
        r.ResponseTime = ReadSigned32(value);
        break;
      case E::DownloadTimeOuter:
        r.DownloadTime = ReadSigned32(value);
        break;
      case E::SizeExpected:
        r.SizeExpected = ReadSigned32(value);
        break;
      case E::SizeConfirmed:
        // Only a true value has an effect, and it only sets the downloaded bit.
        if (XmlTextToBool(value)) r.CrawlState = r.CrawlState | kCrawlStateContentDownloaded;
        break;
      case E::LastModified:
        r.LastModified = XmlTextToDateTime(value);
        break;
      case E::RevisitAfterMins:
        r.RevisitAfterMins = ReadUnsigned16(value);
        break;
      case E::ValErrs:
        // The validation counters are clamped to 0..255 so they fit in a byte.
        r.ValidationErrors = static_cast<uint8_t>(XmlTextToIntegerIn(value, 0, 0, 255));
        break;
      case E::ValErrsCss:
        r.ValidationErrorsCss = static_cast<uint8_t>(XmlTextToIntegerIn(value, 0, 0, 255));
        break;
      case E::ValErrsSpl:
        r.ValidationErrorsSpelling = static_cast<uint8_t>(XmlTextToIntegerIn(value, 0, 0, 255));
        break;
      case E::ImportanceScore:
        r.ImportanceScore = TkxUriCommons::XmlTextToFloat(value, 0.0f);
        break;
      case E::ImportanceScoreScaled:
        r.ImportanceScoreScaled = TkxUriCommons::XmlTextToFloat(value, 0.0f);
        break;
      case E::ChangeFreqScoreScaled:
        r.ChangeFreqScoreScaled = TkxUriCommons::XmlTextToFloat(value, 0.0f);
        break;
      case E::LinksTotalAll:
        r.LinksTotal = ReadUnsigned16(value);
        break;
      case E::LinksTotalAllExtern:
        r.LinksTotalExtern = ReadUnsigned16(value);
        break;
      case E::LinkedTotalAll:
        r.LinkedTotal = ReadUnsigned32(value);
        break;
      case E::SourcesTotalAll:
        r.SourcesTotal = ReadUnsigned16(value);
        break;
      case E::SourcesTotalAllExtern:
        r.SourcesTotalExtern = ReadUnsigned16(value);
        break;
      case E::SourcedTotalAll:
        r.SourcedTotal = ReadUnsigned32(value);
        break;
      case E::RedirectedTotalAll:
        r.RedirectedTotal = ReadUnsigned32(value);
        break;
      case E::SummaryFoundAll:
        r.SummaryFoundAll = ReadUnsigned32(value);
        break;
      default:
        break;
    }
  }

  // record_ is cleared before anything else, so an End followed by the next item's Start adds the
  // record only once.
  void FinishItem() {
    if (record_ == nullptr) return;
    TkxUriInfo* record = record_;
    record_ = nullptr;
    in_imd_ = false;
    // An empty pathroot means the list's own root path.
    const std::string_view root = root_.empty() ? std::string_view(list_.RootPath) : std::string_view(root_);
    // Roots of 32767 bytes or more are refused, and the record is dropped.
    if (root.size() >= static_cast<std::size_t>(std::numeric_limits<int16_t>::max())) {
      delete record;  // a root no record can hold: the item is not read
      return;
    }
    record->SetPath(root, relative_);
    // ID 0 means no usable kid was read. The list's counter then supplies the next ID, so a
    // counter at 41 gives 42.
    if (record->ID == 0) record->ID = ++list_.IdCounter;
    // From here the record is the list's.
    list_.Add(record);
  }

  TkxUriList& list_;
  TkxUriInfo* record_ = nullptr;  // the item being read, owned until it is added
  bool in_imd_ = false;
  std::string root_;
  std::string relative_;
  DataFileTextDecoder decoder_;
};

}  // namespace

std::unique_ptr<DataFileItemHandler> MakeCoreItemHandler(TkxUriList& list) {
  return std::make_unique<CoreItemHandler>(list);
}

}  // namespace velmora
