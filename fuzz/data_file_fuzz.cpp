// Arbitrary bytes read as website data files: a core file, then an extended file
// resolved against the records the core file gave; the records of the core file also go
// through the writer and back.
//
// Input: one flag byte, the core file, a NUL byte, the extended file (none without the
// NUL). Flag bits: 0 fast mode, 1 read the core file into the external list instead,
// 2-4 the chunk size (16 << n bytes, small so that items cross and outgrow chunks).

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "sitedata/data_file_output.h"
#include "sitedata/data_file_reader.h"
#include "sitedata/data_file_writer.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"

using namespace velmora;

namespace {

// The reader opens files by path; a memory file of this process named through
// /proc/self/fd serves as one and leaves nothing behind on disk, however the fuzzer ends.
std::filesystem::path WriteInput(const char* name, std::string_view content) {
  static std::map<std::string, int> files;
  int& fd = files[name];
  if (fd == 0) fd = memfd_create(name, 0);
  Check(fd > 0 && ftruncate(fd, 0) == 0);
  for (std::size_t done = 0; done < content.size();) {
    const ssize_t written = pwrite(fd, content.data() + done, content.size() - done, static_cast<off_t>(done));
    Check(written > 0);
    done += static_cast<std::size_t>(written);
  }
  return "/proc/self/fd/" + std::to_string(fd);
}

// What the reader took in, written and read again, gives the same list: the same number
// of records and, written once more, the same text.
void CheckRoundTrip(const TkxUriList& list, bool fast, std::size_t chunk_size) {
  TkxDataFileStringStream first;
  Check(WriteCoreFile(list, first, fast, nullptr));
  TkxUriList again;
  again.OwnsRecords = true;
  ReadDataFile(again, WriteInput("again.xml", first.Text()), fast, nullptr, nullptr, chunk_size);
  Check(again.Count() == list.Count());
  TkxDataFileStringStream second;
  Check(WriteCoreFile(again, second, fast, nullptr));
  Check(second.Text() == first.Text());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool fast = (data[0] & 1) != 0;
  const bool core_is_external = (data[0] & 2) != 0;
  const std::size_t chunk_size = std::size_t{16} << ((data[0] >> 2) & 7);
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t nul = input.find('\0');
  const std::string_view core = input.substr(0, nul);

  TkxUriList internal;
  TkxUriList external;
  internal.OwnsRecords = external.OwnsRecords = true;
  TkxUriList& core_list = core_is_external ? external : internal;
  const DataFileProgress progress = [](int32_t total, int32_t done) {
    Check(total == 100 && done >= 0 && done <= 100);
  };
  const bool read = ReadDataFile(core_list, WriteInput("core.xml", core), fast, nullptr, progress, chunk_size);
  Check(read || core_list.Count() == 0);
  // Every record read is whole: its address can be built.
  for (int32_t i = 0; i < core_list.Count(); ++i) {
    const TkxUriInfo& record = *core_list.Record(i);
    Check(record.GetPathRelative().size() <= record.GetFullAddress().size());
  }

  if (core_list.Count() > 0) CheckRoundTrip(core_list, fast, chunk_size);

  if (nul == std::string_view::npos) return 0;
  internal.SetCompareMode(kUriCompareStructure);
  internal.SetSorted(true);
  external.SetCompareMode(kUriCompareAddressExtern);
  external.SetSorted(true);
  TkxUriListInternal_ID internal_ids;
  TkxUriListInternal_ID external_ids;
  BuildIdIndex(internal.PathIndex, internal_ids);
  BuildIdIndex(external.PathIndex, external_ids);
  const DataFileIndexes indexes{&external_ids, &internal_ids, &external.PathIndex, &internal.PathIndex};
  const int32_t records = core_list.Count();
  ReadDataFile(core_list, WriteInput("core-ex.xml", input.substr(nul + 1)), fast, &indexes, progress, chunk_size);
  // An extended file adds relation data to the records there are; it never adds records.
  Check(core_list.Count() == records);
  internal.ComputeTotals();
  external.ComputeTotals();
  return 0;
}
