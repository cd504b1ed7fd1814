#include "project/csv_export.h"

#include <cstdio>

#include "foundation/code_tables.h"
#include "foundation/ini_file.h"
#include "foundation/text_mode.h"
#include "project/export_records.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_info.h"

namespace velmora {
namespace {

constexpr std::string_view kHeader =
    "address,scope,response code,response,content type,charset,language,size,last modified,title,description,"
    "importance,change frequency,links in,links out\r\n";

std::string Score(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

void AppendRow(std::string& out, const TkxUriInfo& r, std::string_view scope) {
  const int code = ResponseIndexToCode(r.ResponseCode);
  const std::string fields[] = {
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
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  return '"' + ReplaceAll(text, "\"", "\"\"") + '"';
}

std::string RecordsCsv(const std::vector<const TkxUriInfo*>& internal, const std::vector<const TkxUriInfo*>& external) {
  std::string out(kHeader);
  for (const TkxUriInfo* record : internal) AppendRow(out, *record, "internal");
  for (const TkxUriInfo* record : external) AppendRow(out, *record, "external");
  return out;
}

std::string ExportCsv(const std::vector<const TkxUriInfo*>& internal, const std::vector<const TkxUriInfo*>& external,
                      const std::filesystem::path& file) {
  if (WriteFileAtomically(file, RecordsCsv(internal, external))) return {};
  return "cannot write '" + file.string() + "'";
}

}  // namespace velmora
