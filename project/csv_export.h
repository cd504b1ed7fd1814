#pragma once

// Every address record of a scanned site as comma-separated values: RFC 4180 (fields
// with a comma, a quote or a line break quoted, quotes doubled, CRLF after every row),
// UTF-8, one header row.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TkxUriInfo;

// One field as RFC 4180 writes it.
std::string CsvField(std::string_view text);

// The header row and one row per record, internal records first ("internal" or
// "external" in the second column). Columns: address, scope, response code, response,
// content type, charset, language, size (bytes, empty when unknown), last modified (UTC),
// title, description, importance (0-10), change frequency (0-10), links in, links out
// (internal and external).
std::string RecordsCsv(const std::vector<const TkxUriInfo*>& internal, const std::vector<const TkxUriInfo*>& external);

// Writes RecordsCsv to `file` atomically; the problem, or an empty text.
std::string ExportCsv(const std::vector<const TkxUriInfo*>& internal, const std::vector<const TkxUriInfo*>& external,
                      const std::filesystem::path& file);

}  // namespace velmora
