#pragma once

// What the reader does with the tags of the items of a core or an extended file.
// Used by the data-file reader only.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "sitedata/data_file_names.h"
#include "sitedata/data_file_scanner.h"

namespace velmora {

class TkxUriList;
struct DataFileIndexes;

class DataFileItemHandler {
 public:
  virtual ~DataFileItemHandler() = default;
  // The "c" count of "<items"; `file_bytes` bounds what a count may reserve.
  virtual void ExpectItems(int64_t count, std::size_t file_bytes) = 0;
  // A start tag (a self-closing one is followed by End). `chunk_bytes` is the size of
  // the chunk being read, which bounds any room reserved for a relation list.
  virtual void Start(DataFileElement element, const DataFileTag& tag, std::size_t chunk_bytes) = 0;
  virtual void End(DataFileElement element) = 0;
};

std::unique_ptr<DataFileItemHandler> MakeCoreItemHandler(TkxUriList& list);
std::unique_ptr<DataFileItemHandler> MakeExtendedItemHandler(TkxUriList& list, bool fast,
                                                             const DataFileIndexes& indexes);

}  // namespace velmora
