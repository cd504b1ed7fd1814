/*
 * Turns a grid of text cells into the bytes of a file in one of six forms (comma, semicolon or tab
 * separated text, an HTML table, XML, or a binary form) and reads the binary form back.
 * GridFileBytes picks the form from the export settings. The separated forms skip hidden columns
 * and write the fixed rows as a header block above the data block. HTML and XML pass each cell
 * they write through the optional save handler. The binary form is little-endian 32-bit counts
 * with length-prefixed cells, and ReadGridBinary changes the grid only when every byte parses.
 */
#include "ui/grid_export.h"

#include <algorithm>
#include <cstring>

#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"
#include "text/program_identity.h"

namespace velmora {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kGridClassName = "TkxStringGrid";

// Builds a markup form: the first element as is, every later one on a line of its own.
class MarkupLines {
 public:
  void First(std::string_view element) { text_ += element; }
  void At(int indent, std::string_view element) {
    text_ += kCrLf;
    text_.append(static_cast<std::size_t>(indent), ' ');
    text_ += element;
  }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// "&" is replaced first so the entities added by the later replacements are not escaped again: "<"
// ends as "&lt;", not "&amp;lt;". Quotes are escaped only where the text lands inside an attribute
// or the XML.
std::string EscapeMarkup(std::string text, bool quotes) {
  text = ReplaceAll(std::move(text), "&", "&amp;");
  text = ReplaceAll(std::move(text), "<", "&lt;");
  text = ReplaceAll(std::move(text), ">", "&gt;");
  return quotes ? ReplaceAll(std::move(text), "\"", "&quot;") : text;
}

// The value goes in as given, so a caller escapes it first when it may hold quotes or markup.
std::string Attribute(std::string_view name, std::string_view value) {
  std::string text = " ";
  text.append(name).append("=\"").append(value).append("\"");
  return text;
}

// Left, and any value outside the named cases, yields "left".
std::string_view AlignmentWord(TGridAlignment alignment) {
  switch (alignment) {
    case TGridAlignment::Right:
      return "right";
    case TGridAlignment::Center:
      return "center";
    case TGridAlignment::Left:
      break;
  }
  return "left";
}

// ---- Separated forms.

std::string SeparatedCell(std::string_view cell, char separator) {
  // The cell is trimmed, each line break becomes two spaces and each double quote becomes two
  // single quotes, so a quoted cell never holds a double quote. Only a cell containing the
  // separator is quoted: `a"b,c` with ',' gives `"a''b,c"`.
  const std::string_view trimmed = TrimBlanks(cell);
  std::string text;
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    const char c = trimmed[i];
    if (c == '\r' || c == '\n') {
      // A CR LF pair counts as one break: "x\r\ny" gives "x  y", not four spaces.
      if (c == '\r' && i + 1 < trimmed.size() && trimmed[i + 1] == '\n') ++i;
      text += "  ";
    } else if (c == '"') {
      text += "''";
    } else {
      text += c;
    }
  }
  if (text.find(separator) != std::string::npos) text = "\"" + text + "\"";
  return text;
}

// Writes rows [first_row, end_row) from column first_col to the last, joining rows with CR LF,
// then trims the whole block as each cell is trimmed.
std::string SeparatedBlock(const TkxGridCells& grid, const TkxCollectionGridColumns& columns, int32_t first_row,
                           int32_t end_row, int32_t first_col, char separator) {
  std::string block;
  for (int32_t row = first_row; row < end_row; ++row) {
    if (row > first_row) block += kCrLf;
    bool first_cell = true;
    for (int32_t col = first_col; col < grid.ColCount; ++col) {
      // A column index past the collection's items gets the default column, so its Visible flag
      // decides.
      if (!columns.Column(col).Visible) continue;
      if (!first_cell) block += separator;
      first_cell = false;
      block += SeparatedCell(grid.Cell(col, row), separator);
    }
  }
  return std::string(TrimBlanks(block));
}

// The header holds the fixed rows from column 0; the data holds the other rows from FixedCols, so
// fixed columns appear only in header rows. With FixedRows 1, FixedCols 1 on a 3x3 grid: header is
// row 0, columns 0..2; data is rows 1..2, columns 1..2. No header text means the data alone.
std::string SeparatedForm(const TkxGridCells& grid, const TkxCollectionGridColumns& columns, char separator) {
  const std::string header = SeparatedBlock(grid, columns, 0, grid.FixedRows, 0, separator);
  const std::string data = SeparatedBlock(grid, columns, grid.FixedRows, grid.RowCount, grid.FixedCols, separator);
  if (header.empty()) return data;
  return header + std::string(kCrLf) + data;
}

// ---- Markup forms.

std::string FileTitle(std::string_view file_name) {
  // Only '/' separates folders: "/tmp/report.v2.html" gives "report.v2".
  const std::size_t slash = file_name.find_last_of('/');
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  const std::size_t dot = file_name.rfind('.');
  return std::string(dot == std::string_view::npos ? file_name : file_name.substr(0, dot));
}

// The cell's text and data after the save handler.
void SavedCell(const TkxGridCells& grid, const TkxGridExport& how, int32_t col, int32_t row, std::string& data,
               std::string& value) {
  // The data is cleared for each cell so a handler that sets nothing does not pass on the previous
  // cell's data.
  value = grid.Cell(col, row);
  data.clear();
  if (how.OnSaveCell) how.OnSaveCell(col, row, data, value);
}

std::string HtmlForm(const TkxGridCells& grid, const TkxGridExport& how, const TkxCollectionGridColumns& columns,
                     std::string_view file_name) {
  MarkupLines out;
  out.First("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n<html>");
  out.At(2, "<head>");
  // The cells hold UTF-8 here, so that is the character set the page declares.
  out.At(4, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
  out.At(4, "<meta http-equiv=\"Content-Style-Type\" content=\"text/css\">");
  out.At(4, "<meta" + Attribute("name", "Generator") +
                Attribute("content", std::string(kCompanyNameShort) + " " + std::string(kGridClassName) + " - " +
                                         std::string(kCompanyUrlFull)) +
                ">");
  out.At(4, "<title>" + EscapeMarkup(FileTitle(file_name), false) + "</title>");
  out.At(2, "</head>");
  out.At(2, "<body>");
  out.At(4, "<table width=\"100%\" border=\"1\" cellspacing=\"2\" cellpadding=\"2\" summary=\"Data\">");
  std::string data;
  std::string value;
  for (int32_t row = 0; row < grid.RowCount; ++row) {
    out.At(6, "<tr>");
    const bool fixed = row < grid.FixedRows;
    // Without SaveFixedCells a fixed row still writes its <tr> and </tr> lines, with no cells
    // between them.
    if (!fixed || how.SaveFixedCells) {
      for (int32_t col = 0; col < grid.ColCount; ++col) {
        const TkxCollectionGridColumn& column = columns.Column(col);
        if (!column.Visible) continue;
        SavedCell(grid, how, col, row, data, value);
        // An empty value becomes &nbsp; so the table cell is never empty.
        std::string text = value.empty() ? std::string("&nbsp;") : EscapeMarkup(value, false);
        const std::string_view tag = fixed ? "th" : "td";
        // Fixed cells become th with the column's fixed alignment; the rest are td with its value
        // alignment.
        const TGridAlignment align = fixed ? column.FixedAlignmentHorz : column.ValueAlignmentHorz;
        out.At(8, "<" + std::string(tag) + Attribute("align", AlignmentWord(align)) + ">" + text + "</" +
                      std::string(tag) + ">");
      }
    }
    out.At(6, "</tr>");
  }
  out.At(4, "</table>");
  out.At(2, "</body>");
  out.At(0, "</html>");
  return out.Take();
}

std::string Element(std::string_view name, std::string_view text) {
  return "<" + std::string(name) + ">" + std::string(text) + "</" + std::string(name) + ">";
}

// Unlike the HTML form this writes every column, hidden or not, and lists every column item by its
// name.
std::string XmlForm(const TkxGridCells& grid, const TkxGridExport& how, const TkxCollectionGridColumns& columns) {
  const bool fixed_info = how.SaveFixedCells;
  MarkupLines out;
  out.First("<?xml version=\"1.0\" ?>\r\n<grid>");
  out.At(2, "<createdata>");
  out.At(4, "<generator>");
  out.At(6, Element("name", std::string(kCompanyNameShort) + " " + std::string(kGridClassName)));
  out.At(6, Element("version", "2005-07-21"));
  out.At(6, Element("url", EscapeMarkup(std::string(kCompanyUrlFull), true)));
  out.At(4, "</generator>");
  out.At(2, "</createdata>");
  out.At(2, "<metadata>");
  out.At(4, Element("fixedinfo", fixed_info ? "True" : "False"));
  if (fixed_info) {
    out.At(4, Element("fixedrows", std::to_string(grid.FixedRows)));
    out.At(4, Element("fixedcols", std::to_string(grid.FixedCols)));
  }
  // Without fixed info the counts leave out the fixed rows and columns: RowCount 10 with FixedRows
  // 1 gives rowcount 9.
  out.At(4, Element("rowcount", std::to_string(grid.RowCount - (fixed_info ? 0 : grid.FixedRows))));
  out.At(4, Element("colcount", std::to_string(grid.ColCount - (fixed_info ? 0 : grid.FixedCols))));
  out.At(4, "<cols>");
  for (const TkxCollectionGridColumn& column : columns.Items) {
    out.At(6, "<col" + Attribute("id", EscapeMarkup(column.NameID, true)) + "></col>");
  }
  out.At(4, "</cols>");
  out.At(2, "</metadata>");
  out.At(2, "<rows>");
  std::string data;
  std::string value;
  for (int32_t row = fixed_info ? 0 : grid.FixedRows; row < grid.RowCount; ++row) {
    out.At(4, "<row>");
    for (int32_t col = fixed_info ? 0 : grid.FixedCols; col < grid.ColCount; ++col) {
      SavedCell(grid, how, col, row, data, value);
      // The data is escaped like the text: raw bytes in an attribute would break the file.
      out.At(6, "<col" + Attribute("data", EscapeMarkup(data, true)) + ">" + EscapeMarkup(value, true) + "</col>");
    }
    out.At(4, "</row>");
  }
  out.At(2, "</rows>");
  out.At(0, "</grid>");
  return out.Take();
}

// ---- Binary form.

void PutInt32(std::string& out, int32_t value) {
  // Low byte first, through the unsigned bits so negative values keep their two's complement form:
  // 258 gives 02 01 00 00.
  const auto bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((bits >> shift) & 0xFF);
}

// Layout: int width 4, flag width 1, the flag byte, the fixed counts only when the flag is 1, the
// full row and column counts (not reduced as in XML), then the cells row by row, each a length and
// its bytes.
std::string BinaryForm(const TkxGridCells& grid, bool fixed_info) {
  std::string out;
  PutInt32(out, 4);
  PutInt32(out, 1);
  out += static_cast<char>(fixed_info ? 1 : 0);
  if (fixed_info) {
    PutInt32(out, grid.FixedRows);
    PutInt32(out, grid.FixedCols);
  }
  PutInt32(out, grid.RowCount);
  PutInt32(out, grid.ColCount);
  for (int32_t row = fixed_info ? 0 : grid.FixedRows; row < grid.RowCount; ++row) {
    for (int32_t col = fixed_info ? 0 : grid.FixedCols; col < grid.ColCount; ++col) {
      const std::string& cell = grid.Cell(col, row);
      PutInt32(out, static_cast<int32_t>(cell.size()));
      out += cell;
    }
  }
  return out;
}

class BinaryReader {
 public:
  explicit BinaryReader(std::string_view bytes) : bytes_(bytes) {}
  bool Int32(int32_t& value) {
    if (bytes_.size() < 4) return false;
    uint32_t bits = 0;
    // Reads bytes 3 down to 0, undoing PutInt32's low-byte-first order.
    for (int i = 3; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(bytes_[static_cast<std::size_t>(i)]);
    value = static_cast<int32_t>(bits);
    bytes_.remove_prefix(4);
    return true;
  }
  bool Bytes(std::size_t count, std::string& out) {
    // A short read consumes nothing and leaves `out` as it was.
    if (bytes_.size() < count) return false;
    out.assign(bytes_.substr(0, count));
    bytes_.remove_prefix(count);
    return true;
  }

 private:
  std::string_view bytes_;
};

}  // namespace

// Both names are trimmed before SameText compares them; the first match wins and null means none.
const TkxCollectionGridColumn* TkxCollectionGridColumns::FindByName(std::string_view name) const {
  const std::string_view wanted = TrimBlanks(name);
  for (const TkxCollectionGridColumn& column : Items) {
    if (SameText(TrimBlanks(column.NameID), wanted)) return &column;
  }
  return nullptr;
}

// Any index outside the items, negative included, gets the shared default column.
const TkxCollectionGridColumn& TkxCollectionGridColumns::Column(int32_t col) const {
  if (col >= 0 && static_cast<std::size_t>(col) < Items.size()) return Items[static_cast<std::size_t>(col)];
  return default_;
}

// Negative sizes count as 0. Cells in the overlap keep their row and column, new ones are empty,
// and storage is row-major at row * cols + col; shrinking 3x4 to 2x2 keeps the top-left 2x2. The
// fixed counts are clamped to the new size.
void TkxGridCells::Resize(int32_t rows, int32_t cols) {
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  std::vector<std::string> cells(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
  for (int32_t row = 0; row < std::min(rows, RowCount); ++row) {
    for (int32_t col = 0; col < std::min(cols, ColCount); ++col) {
      cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(col)] =
          std::move(Cell(col, row));
    }
  }
  Cells = std::move(cells);
  RowCount = rows;
  ColCount = cols;
  FixedRows = std::min(FixedRows, rows);
  FixedCols = std::min(FixedCols, cols);
}

std::string GridFileBytes(const TkxGridCells& grid, const TkxGridExport& how, std::string_view file_name) {
  static const TkxCollectionGridColumns kNoColumns;
  // Without a column collection every column takes the default column's settings.
  const TkxCollectionGridColumns& columns = how.Columns != nullptr ? *how.Columns : kNoColumns;
  switch (how.FileType) {
    case TGridFileType::gftCSV:
      return SeparatedForm(grid, columns, ',');
    case TGridFileType::gftSSV:
      return SeparatedForm(grid, columns, ';');
    case TGridFileType::gftTSV:
      return SeparatedForm(grid, columns, '\t');
    case TGridFileType::gftHTML:
      return HtmlForm(grid, how, columns, file_name);
    case TGridFileType::gftXML:
      return XmlForm(grid, how, columns);
    case TGridFileType::gftBin:
      break;
  }
  // gftBin, and any type value outside the named cases, writes the binary form.
  return BinaryForm(grid, how.SaveFixedCells);
}

// Parses into a copy; on any failure it returns false and `grid` stays untouched.
bool ReadGridBinary(std::string_view bytes, TkxGridCells& grid) {
  BinaryReader in(bytes);
  int32_t int_width = 0;
  int32_t flag_width = 0;
  std::string flag;
  // The widths must be exactly the 4 and 1 that BinaryForm writes.
  if (!in.Int32(int_width) || !in.Int32(flag_width) || int_width != 4 || flag_width != 1) return false;
  if (!in.Bytes(1, flag) || (flag[0] != 0 && flag[0] != 1)) return false;
  const bool fixed_info = flag[0] == 1;
  // Cells the bytes do not carry (fixed ones written without fixed info) keep their text.
  TkxGridCells read = grid;
  // Without fixed info the copy's own fixed counts decide where the stored cells start.
  if (fixed_info && (!in.Int32(read.FixedRows) || !in.Int32(read.FixedCols))) return false;
  int32_t rows = 0;
  int32_t cols = 0;
  if (!in.Int32(rows) || !in.Int32(cols) || rows < 0 || cols < 0) return false;
  if (read.FixedRows < 0 || read.FixedCols < 0 || read.FixedRows > rows || read.FixedCols > cols) return false;
  // Every cell takes at least its length field: a count beyond that is not a grid.
  const int64_t first_row = fixed_info ? 0 : read.FixedRows;
  const int64_t first_col = fixed_info ? 0 : read.FixedCols;
  // Each stored cell takes at least its 4-byte length, so a 1000 x 1000 grid claimed in 100 bytes
  // is refused before Resize would make a million strings. The 64-bit product cannot overflow for
  // any two 32-bit counts.
  if ((rows - first_row) * (cols - first_col) > static_cast<int64_t>(bytes.size() / 4)) return false;
  read.Resize(rows, cols);
  for (int64_t row = first_row; row < rows; ++row) {
    for (int64_t col = first_col; col < cols; ++col) {
      int32_t length = 0;
      // A negative length is refused; one longer than the bytes left makes Bytes fail.
      if (!in.Int32(length) || length < 0) return false;
      if (!in.Bytes(static_cast<std::size_t>(length),
                    read.Cell(static_cast<int32_t>(col), static_cast<int32_t>(row)))) {
        return false;
      }
    }
  }
  grid = std::move(read);
  return true;
}

}  // namespace velmora
