#pragma once

// Common base of the address lists and trees: the ID counter of their records, the
// root address relative parts are relative to, and the scan-wide totals.

#include <cstdint>
#include <string>
#include <utility>

namespace velmora {

class TkxSharedStringsOptmizer_Core;
class TkxUriInfo;

class TkxUriContainer {
 public:
  explicit TkxUriContainer(std::string name) : Name(std::move(name)) {}
  TkxUriContainer(const TkxUriContainer&) = delete;
  TkxUriContainer& operator=(const TkxUriContainer&) = delete;
  virtual ~TkxUriContainer() = default;

  // A new record with the next ID of this container; with an extension unless asked
  // otherwise. The caller owns it until a container takes it over.
  TkxUriInfo* CreateRecord(bool with_extension = true);

  // Copies the fields that travel with the records from list to tree and back.
  void CopyScanValuesFrom(const TkxUriContainer& other);
  void ClearTotals();

  uint32_t IdCounter = 0;  // the last ID handed out
  std::string Name;
  std::string RootPath;
  TkxSharedStringsOptmizer_Core* SharedStrings = nullptr;  // not owned
  uint32_t AllPagesTo = 0;
  uint32_t MinPagesTo = 0;
  uint32_t MaxPagesTo = 0;
  uint32_t AllRefersTo = 0;
  uint32_t MinRefersTo = 0;
  uint32_t MaxRefersTo = 0;
  bool DataExRefs = true;  // relation lists are collected
  bool DataExSres = true;  // search findings are collected
};

}  // namespace velmora
