#pragma once

// Writers of the website data files: "data-shared.xml" from the container box, and
// the core and extended files of an address list (in path index order). Each writer
// makes one pass and flushes its stream after every item.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace velmora {

class TkxDataFileStream;
class TkxUriContainerBox;
class TkxUriList;

// Progress of reading or writing a data file: (100, percent).
using DataFileProgress = std::function<void(int32_t total, int32_t done)>;

// The seven lines of "data-shared.xml".
std::string DataSharedText(const TkxUriContainerBox& box);
// Writes "data-shared.xml" atomically; false when it could not be written.
bool SaveDataSharedFile(const TkxUriContainerBox& box, const std::filesystem::path& path);

// One core item per record ("hotarea-normal.xml", "external-normal.xml"). The
// progress target gets (100, 0) first, (100, percent) whenever the whole percentage
// of items written changes, and (100, 0) at the end. Returns the stream's state.
bool WriteCoreFile(const TkxUriList& list, TkxDataFileStream& stream, bool fast, const DataFileProgress& progress);
// Relation lists, summary rows and redirect targets of the records that have any
// ("hotarea-normal-ex.xml", "external-normal-ex.xml"). Progress as above.
bool WriteExtendedFile(const TkxUriList& list, TkxDataFileStream& stream, bool fast, const DataFileProgress& progress);

}  // namespace velmora
