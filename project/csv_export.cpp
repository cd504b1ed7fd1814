/*
 * Builds one CSV text from the internal and external address records and writes it to a file in
 * one atomic step. RecordsCsv writes the header and adds the four render columns only when render
 * notes are given. AppendRow turns each record into fields, and CsvField quotes each field as
 * needed.
 */
#include "project/csv_export.h"

#include <cstdio>
#include <map>

#include "foundation/code_tables.h"
#include "foundation/ini_file.h"
#include "foundation/text_mode.h"
#include "project/export_records.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_info.h"

namespace velmora {
namespace {

// The fifteen names match the fifteen fields of AppendRow in order; a column added to one must be
// added to the other.
constexpr std::string_view kHeader =
    "address,scope,response code,response,content type,charset,language,size,last modified,title,description,"
    "importance,change frequency,links in,links out";
constexpr std::string_view kRenderHeader = ",rendered,render failure,only render found,render ms";

using RenderNotesByAddress = std::map<std::string, const TkxRenderNote*, std::less<>>;

// The four render columns of a record: empty for a page that was not rendered.
std::vector<std::string> RenderFields(const RenderNotesByAddress& notes, std::string_view address) {
  // The map's transparent comparison lets a string_view address be looked up without a copy. A
  // page with no note gets four empty fields, so every row keeps the same number of columns.
  const auto note = notes.find(address);
  if (note == notes.end()) return {{}, {}, {}, {}};
  const TkxRenderNote& n = *note->second;
  // For example, a note rendered in 1250 ms that found 3 addresses gives "1", its failure text,
  // "3" and "1250".
  return {n.Rendered ? "1" : "0", n.Failure, std::to_string(n.OnlyRenderFound), std::to_string(n.Milliseconds)};
}

// Two decimals, so a score of 7.5 is written "7.50".
std::string Score(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

void AppendRow(std::string& out, const TkxUriInfo& r, std::string_view scope, const RenderNotesByAddress* notes) {
  // The record keeps a response index. The code, such as 404, is derived from that index, and the
  // response text is derived from the code.
  const int code = ResponseIndexToCode(r.ResponseCode);
  std::vector<std::string> fields = {
      CodePageToUtf8(r.GetFullAddress()),
      std::string(scope),
      std::to_string(code),
      std::string(ResponseCodeDescription(code)),
      std::string(ContentKindName(r.MimeCode)),
      std::string(CharsetName(r.CharsetCode)),
      std::string(LanguageName(r.LanguageCode)),
      r.SizeExpected >= 0 ? std::to_string(r.SizeExpected) : std::string(),
      W3cDateTimeUtc(r.LastModified),
      CodePageToUtf8(r.GetTitle()),
      CodePageToUtf8(r.GetDescription()),
      Score(r.ImportanceScoreScaled),
      Score(r.ChangeFreqScoreScaled),
      std::to_string(r.LinkedTotal),
      std::to_string(static_cast<uint32_t>(r.LinksTotal) + r.LinksTotalExtern),
  };
  // Render notes are looked up by the record's address as it is, before the UTF-8 conversion that
  // the first column applies.
  if (notes != nullptr) {
    for (std::string& field : RenderFields(*notes, r.GetFullAddress())) fields.push_back(std::move(field));
  }
  // The separator is empty for the first field only, so no row starts or ends with a comma.
  const char* separator = "";
  for (const std::string& field : fields) {
    out += separator;
    out += CsvField(field);
    separator = ",";
  }
  out += "\r\n";
}

}  // namespace

std::string CsvField(std::string_view text) {
  // Only text with a comma, a quote, a CR or an LF is quoted: He said "hi" becomes "He said
  // ""hi""", while plain text stays as it is.
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  return '"' + ReplaceAll(text, "\"", "\"\"") + '"';
}

std::string RecordsCsv(const std::vector<const TkxUriInfo*>& internal, const std::vector<const TkxUriInfo*>& external,
                       const std::vector<TkxRenderNote>& render_notes) {
  RenderNotesByAddress by_address;
  // The map points into render_notes and lives only for this call. When two notes share an
  // address, the later one is kept.
  for (const TkxRenderNote& note : render_notes) by_address[note.Address] = &note;
  // With no notes at all, the render columns are left out of the header and of every row.
  const RenderNotesByAddress* notes = render_notes.empty() ? nullptr : &by_address;
  std::string out(kHeader);
  if (notes != nullptr) out += kRenderHeader;
  out += "\r\n";
  for (const TkxUriInfo* record : internal) AppendRow(out, *record, "internal", notes);
  for (const TkxUriInfo* record : external) AppendRow(out, *record, "external", notes);
  return out;
}

std::string ExportCsv(const std::vector<const TkxUriInfo*>& internal, const std::vector<const TkxUriInfo*>& external,
                      const std::filesystem::path& file, const std::vector<TkxRenderNote>& render_notes) {
  // Returns an empty text on success; the problem text names the file.
  if (WriteFileAtomically(file, RecordsCsv(internal, external, render_notes))) return {};
  return "cannot write '" + file.string() + "'";
}

}  // namespace velmora
