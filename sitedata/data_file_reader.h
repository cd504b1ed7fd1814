#pragma once

// Reader of the core and extended website data files into an address list.
//
// A missing file, or one without "<items", reads nothing and leaves the list as it
// was. The header (the text before "<items") is read with the document reader; the
// items are read in chunks of at most `chunk_size` bytes, each cut after its last
// "</item>". An item larger than a chunk is read whole: the chunk grows until it
// holds the item. Unknown elements, elements out of place and unreadable values are
// skipped or take their defaults; nothing is reported.

#include <cstddef>
#include <filesystem>

#include "sitedata/data_file_writer.h"

namespace velmora {

class TkxUriList;
class TkxUriListInternal_ID;
class TkxUriListInternal_Path;

inline constexpr std::size_t kDataFileChunkSize = 4194304;

// What an extended file's items and entries are resolved against. The list being read
// is the external one when its path index is ExternalPaths.
struct DataFileIndexes {
  const TkxUriListInternal_ID* ExternalIds = nullptr;
  const TkxUriListInternal_ID* InternalIds = nullptr;
  const TkxUriListInternal_Path* ExternalPaths = nullptr;
  const TkxUriListInternal_Path* InternalPaths = nullptr;
};

// Reads a core file (`indexes` null: one new record per item, appended to the list)
// or an extended file (relation data added to the records the indexes find). `fast`
// is the current fast option: in fast mode an extended file's entries are resolved by
// ID only. The progress target gets (100, percent of items read) whenever that
// percentage changes. True when the file held items to read.
bool ReadDataFile(TkxUriList& list, const std::filesystem::path& file, bool fast, const DataFileIndexes* indexes,
                  const DataFileProgress& progress, std::size_t chunk_size = kDataFileChunkSize);

}  // namespace velmora
