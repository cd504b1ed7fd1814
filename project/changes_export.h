#pragma once

// The change report of a rescan as comma-separated values (RFC 4180, UTF-8, CRLF), for
// "--export-changes FILE": a header row, then one row per address in address order:
// address, change ("new", "changed", "unchanged", "gone", "failed"), old code, new code,
// old size, new size, old last-modified, new last-modified. A code or size is empty where
// that scan had no answer; last-modified times are UTC ("2026-12-14T21:30:00Z"), empty
// when unknown.

#include <filesystem>
#include <string>

namespace velmora {

struct TkxChangeReport;

std::string ChangeReportCsv(const TkxChangeReport& report);

// Writes ChangeReportCsv to `file` atomically; the problem, or an empty text.
std::string ExportChanges(const TkxChangeReport& report, const std::filesystem::path& file);

}  // namespace velmora
