/*
 * Keeps the per-address response facts of a scan in a locked map and turns them into and out of
 * the tab-separated "responses.txt" text. Every table method takes the table's own lock, and
 * copies are made through Entries(), so callers always get a snapshot and never a reference into
 * the map. ResponseFactsText writes the header line and then one escaped line per entry.
 * ParseResponseFactsText checks the header, hands each following line to ParseLine and stores the
 * lines that parse. Save and Load only wrap these two around WriteFileAtomically and
 * ReadWholeFile.
 */
#include "sitedata/response_facts.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "foundation/ini_file.h"

namespace velmora {
namespace {

constexpr std::string_view kHeader = "velmora-responses 1";
constexpr std::size_t kFieldCount = 11;

// A backslash is doubled and tab, CR and LF become two-character escapes, so no field can contain
// a raw separator that would split a line or a field.
void AppendEscaped(std::string& out, std::string_view field) {
  for (char c : field) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
}

std::string Unescaped(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A backslash that ends the field is kept as it is. After any other backslash the next
    // character is taken: "\\\\" gives one backslash, "\\t" a tab, and an unknown pair such as
    // "\\x" gives "x".
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    const char next = field[++i];
    out += next == 't' ? '\t' : next == 'r' ? '\r' : next == 'n' ? '\n' : next;
  }
  return out;
}

template <class Number>
bool ParseNumber(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole field must be the number: "12x" fails, and so do an empty field and a leading "+",
  // which from_chars does not accept.
  return error == std::errc() && end == text.data() + text.size();
}

std::string DaysText(double days) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", days);
  return buffer;
}

bool ParseLine(std::string_view line, std::string& address, TkxResponseFacts& facts) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    // Consecutive tabs give empty fields, so "a\t\tb" splits into three fields and the middle one
    // is empty.
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  // Exactly eleven fields and a non-empty address are required; any other line is rejected whole.
  if (fields.size() != kFieldCount || fields[0].empty()) return false;
  // Days are written by "%.17g", which from_chars reads back exactly.
  if (!ParseNumber(fields[1], facts.Code) || !ParseNumber(fields[2], facts.Size) ||
      !ParseNumber(fields[3], facts.LastModified) || !ParseNumber(fields[8], facts.HeaderKinds)) {
    return false;
  }
  // The text fields are filled only after all four numbers have parsed.
  address = Unescaped(fields[0]);
  facts.LastModifiedText = Unescaped(fields[4]);
  facts.ETag = Unescaped(fields[5]);
  facts.ContentHash = Unescaped(fields[6]);
  facts.File = Unescaped(fields[7]);
  facts.ContentLanguage = Unescaped(fields[9]);
  facts.Headers = Unescaped(fields[10]);
  return true;
}

}  // namespace

TkxResponseFactsTable::TkxResponseFactsTable(const TkxResponseFactsTable& other) : entries_(other.Entries()) {}

TkxResponseFactsTable& TkxResponseFactsTable::operator=(const TkxResponseFactsTable& other) {
  // The other table is copied through its own lock before this table's lock is taken, so the two
  // locks are never held together.
  if (this == &other) return *this;
  auto entries = other.Entries();
  std::lock_guard hold(lock_);
  entries_ = std::move(entries);
  return *this;
}

std::optional<TkxResponseFacts> TkxResponseFactsTable::Find(std::string_view address) const {
  std::lock_guard hold(lock_);
  const auto found = entries_.find(address);
  if (found == entries_.end()) return std::nullopt;
  // A copy is returned, so it stays valid after the lock is released.
  return found->second;
}

void TkxResponseFactsTable::Set(const std::string& address, TkxResponseFacts facts) {
  std::lock_guard hold(lock_);
  // Inserts the entry or replaces it, so when a file names an address twice, the later line wins.
  entries_[address] = std::move(facts);
}

bool TkxResponseFactsTable::Empty() const {
  std::lock_guard hold(lock_);
  return entries_.empty();
}

std::map<std::string, TkxResponseFacts, std::less<>> TkxResponseFactsTable::Entries() const {
  std::lock_guard hold(lock_);
  return entries_;
}

std::string ResponseFactsText(const TkxResponseFactsTable& table) {
  std::string text(kHeader);
  text += '\n';
  // One snapshot is taken. The lines come out sorted by address because the map orders them.
  for (const auto& [address, facts] : table.Entries()) {
    AppendEscaped(text, address);
    // Numeric fields hold only digits, sign, point and exponent, so they need no escaping.
    text += '\t' + std::to_string(facts.Code) + '\t' + std::to_string(facts.Size) + '\t' +
            DaysText(facts.LastModified) + '\t';
    for (std::string_view field : {std::string_view(facts.LastModifiedText), std::string_view(facts.ETag),
                                   std::string_view(facts.ContentHash), std::string_view(facts.File)}) {
      AppendEscaped(text, field);
      text += '\t';
    }
    text += std::to_string(facts.HeaderKinds) + '\t';
    AppendEscaped(text, facts.ContentLanguage);
    text += '\t';
    AppendEscaped(text, facts.Headers);
    text += '\n';
  }
  return text;
}

bool ParseResponseFactsText(std::string_view text, TkxResponseFactsTable& table) {
  const std::size_t first_end = text.find('\n');
  // For text without a line feed the whole text must equal the header. The header alone, with or
  // without a trailing newline, is a valid empty file.
  if (text.substr(0, first_end) != kHeader) return false;
  if (first_end == std::string_view::npos) return true;
  // A trailing newline ends the loop with start equal to the size. An empty line in between gives
  // one field and is skipped.
  for (std::size_t start = first_end + 1; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string address;
    TkxResponseFacts facts;
    // Entries are added to whatever the table already holds; nothing is cleared.
    if (ParseLine(text.substr(start, end - start), address, facts)) table.Set(address, std::move(facts));
    start = end + 1;
  }
  return true;
}

bool SaveResponseFactsFile(const std::filesystem::path& path, const TkxResponseFactsTable& table) {
  return WriteFileAtomically(path, ResponseFactsText(table));
}

TkxResponseFactsTable LoadResponseFactsFile(const std::filesystem::path& path) {
  TkxResponseFactsTable table;
  // A file with a wrong header leaves the table empty, because the parse result is ignored.
  if (const std::optional<std::string> text = ReadWholeFile(path)) ParseResponseFactsText(*text, table);
  return table;
}

}  // namespace velmora
