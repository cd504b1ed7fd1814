/*
 * Manages the lifetime of address records and their optional extension. Each record's texts are
 * length-prefixed blocks from uri_info_text. The address is one text split by RelativeStart, a
 * 1-based position where 0 means there is no relative part. The relation lists are created only
 * when EnsureRelationList asks for them.
 */
#include "sitedata/uri_info.h"

#include <atomic>
#include <limits>
#include <stdexcept>

namespace velmora {

UriInfoExtension::~UriInfoExtension() {
  UriTextFree(HeadersText);
  UriTextFree(SearchStrings);
}

// The six counted kinds share one list type and map to their slots. RedirectedFrom and Summary use
// other list types, so they return nullptr and EnsureRelationList handles them separately.
std::unique_ptr<TkxUriInfo_DoneToBy_List>* UriInfoExtension::CountedSlot(UriRelationKind kind) {
  switch (kind) {
    case UriRelationKind::LinksTo:
      return &LinksTo;
    case UriRelationKind::LinksToExtern:
      return &LinksToExtern;
    case UriRelationKind::LinkedFrom:
      return &LinkedFrom;
    case UriRelationKind::SourcesTo:
      return &SourcesTo;
    case UriRelationKind::SourcesToExtern:
      return &SourcesToExtern;
    case UriRelationKind::SourcedFrom:
      return &SourcedFrom;
    case UriRelationKind::RedirectedFrom:
    case UriRelationKind::Summary:
      break;
  }
  return nullptr;
}

TkxUriInfo::TkxUriInfo(uint32_t* id_counter, bool with_extension) {
  // Workers create records concurrently from one container counter.
  if (id_counter != nullptr) ID = std::atomic_ref<uint32_t>(*id_counter).fetch_add(1) + 1;
  if (with_extension) Extension = new UriInfoExtension();
}

TkxUriInfo::~TkxUriInfo() {
  delete Extension;
  UriTextFree(Title);
  UriTextFree(Description);
  UriTextFree(Keywords);
  UriTextFree(Address);
}

void TkxUriInfo::SetPath(std::string_view root, std::string_view relative) {
  // RelativeStart stores root.size() + 1 in an int16. A root of 32766 bytes gives 32767 and still
  // fits; anything longer throws.
  if (root.size() >= static_cast<std::size_t>(std::numeric_limits<int16_t>::max())) {
    throw std::length_error("address root too long for a record");
  }
  std::string address;
  address.reserve(root.size() + relative.size());
  address.append(root).append(relative);
  // UriTextReplace builds the new block before freeing the old one. An empty address leaves
  // Address as nullptr.
  Address = UriTextReplace(Address, address);
  RelativeStart = relative.empty() ? int16_t{0} : static_cast<int16_t>(root.size() + 1);
}

void TkxUriInfo::SetAddress(std::string_view address, int16_t relative_start) {
  Address = UriTextReplace(Address, address);
  RelativeStart = relative_start;
}

std::string_view TkxUriInfo::GetPathRoot() const {
  const std::string_view address = GetFullAddress();
  if (RelativeStart < 1) return address;
  // substr clips the count, so a RelativeStart beyond the end returns the whole address.
  return address.substr(0, static_cast<std::size_t>(RelativeStart - 1));  // clipped to the size
}

std::string_view TkxUriInfo::GetPathRelative() const {
  const std::string_view address = GetFullAddress();
  // The guard is needed because substr throws when the start exceeds the size. A start equal to
  // the size yields an empty view.
  if (RelativeStart < 1 || static_cast<std::size_t>(RelativeStart - 1) > address.size()) return {};
  return address.substr(static_cast<std::size_t>(RelativeStart - 1));
}

void TkxUriInfo::EnsureRelationList(UriRelationKind kind) {
  if (Extension == nullptr) throw std::logic_error("relation lists need the record extension");
  if (auto* slot = Extension->CountedSlot(kind)) {
    // A list that already exists is kept with its contents.
    if (!*slot) *slot = std::make_unique<TkxUriInfo_DoneToBy_List>();
  } else if (kind == UriRelationKind::RedirectedFrom) {
    if (!Extension->RedirectedFrom) Extension->RedirectedFrom = std::make_unique<TkxUriInfo_Core_List>();
  } else if (!Extension->Summary) {
    Extension->Summary = std::make_unique<TkxUriInfo_Summary_List>();
  }
}

}  // namespace velmora
