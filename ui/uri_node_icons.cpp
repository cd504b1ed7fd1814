/*
 * Draws the icons of site-tree nodes as one strip, with a state mark on the left and a picture of
 * the node's kind on the right. The mark comes from the record's response code: none, not checked,
 * or an error cross. The kind is Root when the caller says so, otherwise a folder, an HTML page by
 * its MIME kind, or a group found by the file extension of the record's full address or of the
 * node's name. Each mark and kind pair is drawn once into a static cache and reused on later
 * calls.
 */
#include "ui/uri_node_icons.h"

#include <QPainter>
#include <QPixmap>
#include <array>
#include <string>

#include "foundation/ascii_text.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_tree.h"

namespace velmora {
namespace {

// Each half of the icon is a 16-pixel square; the strip is 2 * 16 + 2 = 34 pixels wide, leaving a
// 2-pixel gap.
constexpr int kSize = 16;
constexpr uint8_t kContentKindHtml = 5;  // "text/html"

// A kind's fill colour and the letter drawn on it; an empty letter draws nothing.
struct KindStyle {
  QColor Color;
  const char* Letter;
};

KindStyle StyleOf(TUriKindPicture kind) {
  switch (kind) {
    case TUriKindPicture::Root:
      return {QColor(0x1f, 0x5f, 0xa8), "@"};
    case TUriKindPicture::Folder:
      return {QColor(0xd9, 0xa4, 0x2b), ""};
    case TUriKindPicture::Page:
      return {QColor(0x2f, 0x7d, 0xd1), "H"};
    case TUriKindPicture::Image:
      return {QColor(0x3a, 0x9a, 0x4a), "I"};
    case TUriKindPicture::Style:
      return {QColor(0x8a, 0x4f, 0xbf), "C"};
    case TUriKindPicture::Script:
      return {QColor(0xd0, 0x7a, 0x1f), "J"};
    case TUriKindPicture::Document:
      return {QColor(0x5a, 0x6a, 0x7a), "D"};
    case TUriKindPicture::Archive:
      return {QColor(0x8a, 0x6a, 0x3a), "Z"};
    case TUriKindPicture::Media:
      return {QColor(0xc0, 0x3a, 0x6a), "M"};
    case TUriKindPicture::Other:
      break;
  }
  return {QColor(0x9a, 0x9a, 0x9a), ""};
}

void DrawKind(QPainter& painter, int x, TUriKindPicture kind) {
  const KindStyle style = StyleOf(kind);
  // The outline is a darker shade of the fill.
  painter.setPen(style.Color.darker(130));
  painter.setBrush(style.Color);
  // A folder is a body plus a tab and gets no letter.
  if (kind == TUriKindPicture::Folder) {
    painter.drawRect(x + 1, 4, 13, 9);
    painter.drawRect(x + 1, 2, 5, 2);
    return;
  }
  if (kind == TUriKindPicture::Root) {
    painter.drawEllipse(x + 1, 1, 13, 13);
  } else {
    painter.drawRect(x + 2, 1, 11, 13);
  }
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(9);
  font.setBold(true);
  painter.setFont(font);
  // The letter is centred on the 16-pixel square that starts at x.
  painter.drawText(QRect(x, 0, kSize, kSize), Qt::AlignCenter, style.Letter);
}

// The None mark draws nothing, so the left half stays transparent.
void DrawMark(QPainter& painter, TUriStateMark mark) {
  if (mark == TUriStateMark::NotChecked) {
    painter.setPen(QColor(0x70, 0x70, 0x70));
    painter.setBrush(Qt::white);
    painter.drawRect(3, 3, 9, 9);
  } else if (mark == TUriStateMark::Error) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xc8, 0x20, 0x20));
    painter.drawEllipse(2, 2, 12, 12);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(5, 5, 10, 10);
    painter.drawLine(10, 5, 5, 10);
  }
}

TUriKindPicture PictureOfExtension(std::string_view ext) {
  // Every group holds twelve slots; shorter lists are padded with empty views.
  struct Group {
    TUriKindPicture Kind;
    std::array<std::string_view, 12> Extensions;
  };
  static constexpr std::array<Group, 7> kGroups{{
      {TUriKindPicture::Page,
       {"htm", "html", "xhtml", "shtml", "php", "asp", "aspx", "jsp", "cfm", "pl", "xml", "txt"}},
      {TUriKindPicture::Image, {"png", "jpg", "jpeg", "gif", "bmp", "ico", "svg", "webp", "tif", "tiff"}},
      {TUriKindPicture::Style, {"css"}},
      {TUriKindPicture::Script, {"js", "mjs", "json", "vbs"}},
      {TUriKindPicture::Document, {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "odt", "rtf", "csv"}},
      {TUriKindPicture::Archive, {"zip", "gz", "tgz", "bz2", "xz", "7z", "rar", "tar", "exe", "msi", "deb"}},
      {TUriKindPicture::Media, {"swf", "mp3", "mp4", "avi", "mov", "wav", "ogg", "webm", "flv", "mpg", "wmv"}},
  }};
  for (const Group& group : kGroups) {
    for (std::string_view known : group.Extensions) {
      // The empty check keeps padding from matching: an address without an extension gives "",
      // which would otherwise match the Image group's unused slots.
      if (!known.empty() && known == ext) return group.Kind;
    }
  }
  return TUriKindPicture::Other;
}

}  // namespace

// A null record, or a code of -1 or 0, counts as not yet checked; codes 200 to 307 or a redirect
// index show no mark; every other code is an error.
TUriStateMark StateMarkOf(const TkxUriInfo* record) {
  if (record == nullptr) return TUriStateMark::NotChecked;
  const int code = ResponseIndexToCode(record->ResponseCode);
  if (code == -1 || code == 0) return TUriStateMark::NotChecked;
  if ((code >= 200 && code <= 307) || ResponseIndexIsRedirect(record->ResponseCode)) return TUriStateMark::None;
  return TUriStateMark::Error;
}

std::string ExtensionOf(std::string_view address) {
  address = address.substr(0, address.find_first_of("?#"));
  const std::size_t slash = address.find_last_of("/\\");
  if (slash != std::string_view::npos) address.remove_prefix(slash + 1);
  const std::size_t dot = address.rfind('.');
  if (dot == std::string_view::npos) return {};
  return AsciiLowerCase(address.substr(dot + 1));
}

// node must not be null; a node without a record is judged by the extension of its name.
TUriKindPicture KindPictureOf(const TkxUriNode* node, bool is_root) {
  if (is_root) return TUriKindPicture::Root;
  if (node->IsDirectory()) return TUriKindPicture::Folder;
  const TkxUriInfo* record = node->Record;
  // Only the low seven bits of MimeCode are compared.
  if (record != nullptr && (record->MimeCode & 0x7F) == kContentKindHtml) return TUriKindPicture::Page;
  return PictureOfExtension(ExtensionOf(record != nullptr ? record->GetFullAddress() : node->GetName()));
}

QIcon UriNodeIcon(const TkxUriNode* node, bool is_root) {
  const TUriStateMark mark = StateMarkOf(node->Record);
  const TUriKindPicture kind = KindPictureOf(node, is_root);
  // Shared by every call: 3 marks times 10 kinds, indexed as mark * 10 + kind, each filled on
  // first use.
  static std::array<QIcon, 3 * 10> cache;
  QIcon& icon = cache[static_cast<std::size_t>(mark) * 10 + static_cast<std::size_t>(kind)];
  if (icon.isNull()) {
    // The strip starts transparent, so only the drawn mark and picture show.
    QPixmap picture(2 * kSize + 2, kSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawMark(painter, mark);
    DrawKind(painter, kSize + 2, kind);
    // Painting is ended before the pixmap is turned into an icon.
    painter.end();
    icon = QIcon(picture);
  }
  return icon;
}

}  // namespace velmora
