#pragma once

// Every address record of a scanned site as comma-separated values: RFC 4180 (fields
// with a comma, a quote or a line break quoted, quotes doubled, CRLF after every row),
// UTF-8, one header row.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "sitedata/render_note.h"

namespace velmora {

class TkxUriInfo;

// One field as RFC 4180 writes it.
std::string CsvField(std::string_view text);

// The header row and one row per record, internal records first ("internal" or
// "external" in the second column). Columns: address, scope, response code, response,
// content type, charset, language, size (bytes, empty when unknown), last modified (UTC),
// title, description, importance (0-10), change frequency (0-10), links in, links out
// (internal and external). With render notes (a scan that rendered pages with their
// scripts), four more: rendered (1, 0 for a failed render, empty for a page not
// rendered), render failure, addresses only the render found, render time (ms).
std::string RecordsCsv(const std::vector<const TkxUriInfo*>& internal, const std::vector<const TkxUriInfo*>& external,
                       const std::vector<TkxRenderNote>& render_notes = {});

// Writes RecordsCsv to `file` atomically; the problem, or an empty text.
std::string ExportCsv(const std::vector<const TkxUriInfo*>& internal, const std::vector<const TkxUriInfo*>& external,
                      const std::filesystem::path& file, const std::vector<TkxRenderNote>& render_notes = {});

}  // namespace velmora
