/*
 * Builds the change report of a rescan as CSV text and writes it to a file in one atomic step. The
 * text has a header row, then one CRLF-ended row per report entry, in the report's order.
 */
#include "project/changes_export.h"

#include <iterator>

#include "foundation/ini_file.h"
#include "project/csv_export.h"
#include "project/export_records.h"
#include "sitedata/change_report.h"

namespace velmora {
namespace {

std::string CodeText(const TkxResponseFacts& facts) {
  // A code of 0 means that scan had no answer, so the cell stays empty.
  return facts.Code == 0 ? std::string() : std::to_string(facts.Code);
}

std::string SizeText(const TkxResponseFacts& facts) {
  // The size is also empty when it is negative, even when the scan answered.
  return facts.Code == 0 || facts.Size < 0 ? std::string() : std::to_string(facts.Size);
}

}  // namespace

std::string ChangeReportCsv(const TkxChangeReport& report) {
  std::string text = "address,change,old code,new code,old size,new size,old last-modified,new last-modified\r\n";
  for (const TkxAddressChangeEntry& entry : report.Entries) {
    // Only the address goes through CsvField; the other cells are digits, fixed change names or
    // formatted times.
    const std::string fields[] = {CsvField(entry.Address),
                                  std::string(AddressChangeName(entry.Change)),
                                  CodeText(entry.Old),
                                  CodeText(entry.New),
                                  SizeText(entry.Old),
                                  SizeText(entry.New),
                                  W3cDateTimeUtc(entry.Old.LastModified),
                                  W3cDateTimeUtc(entry.New.LastModified)};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
      if (i > 0) text += ',';
      text += fields[i];
    }
    text += "\r\n";
  }
  return text;
}

std::string ExportChanges(const TkxChangeReport& report, const std::filesystem::path& file) {
  // An empty text means the file was written.
  if (WriteFileAtomically(file, ChangeReportCsv(report))) return {};
  return "cannot write '" + file.string() + "'";
}

}  // namespace velmora
