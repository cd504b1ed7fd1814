#pragma once

// The pictures of the website data views: a kind picture (root, folder, or one chosen by
// the address's file extension) with the state mark drawn in front of it. The few
// combinations are drawn once and shared.

#include <QIcon>
#include <cstdint>
#include <string_view>

namespace velmora {

class TkxUriInfo;
class TkxUriNode;

enum class TUriStateMark : uint8_t { None, NotChecked, Error };
enum class TUriKindPicture : uint8_t { Root, Folder, Page, Image, Style, Script, Document, Archive, Media, Other };

// None for the answered codes (200 to 307 and the deduced redirects), NotChecked for -1,
// 0 and nodes without a record, Error for every other code.
TUriStateMark StateMarkOf(const TkxUriInfo* record);
// The extension of the last path segment of `address`, lower-cased, without the dot
// (query and fragment ignored); empty when it has none.
std::string ExtensionOf(std::string_view address);
TUriKindPicture KindPictureOf(const TkxUriNode* node, bool is_root);
// The state mark and the kind picture side by side.
QIcon UriNodeIcon(const TkxUriNode* node, bool is_root);

}  // namespace velmora
