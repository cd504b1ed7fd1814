#pragma once

// The content of a text grid and its six file forms, without any widget: the grid on
// screen (TkxStringGrid) keeps its cells here, so what it writes can be checked alone.
//
// Text forms are built as bytes (the cells' own bytes, UTF-8 here), CR LF between
// lines, no byte-order mark and no final line break.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

enum class TGridFileType : uint8_t { gftBin, gftCSV, gftSSV, gftTSV, gftHTML, gftXML };
enum class TGridAlignment : uint8_t { Left, Right, Center };

// A column description. Only NameID, Visible and the two alignments reach the files;
// the rest serves display and editing.
struct TkxCollectionGridColumn {
  int32_t Value = 0;
  std::string NameID;
  std::string ColCaption;
  bool Visible = true;
  bool IsReadOnly = false;
  TGridAlignment FixedAlignmentHorz = TGridAlignment::Left;
  TGridAlignment ValueAlignmentHorz = TGridAlignment::Left;
};

class TkxCollectionGridColumns {
 public:
  std::vector<TkxCollectionGridColumn> Items;
  // The first column whose trimmed NameID equals the trimmed `name`, ignoring case.
  const TkxCollectionGridColumn* FindByName(std::string_view name) const;
  // The description of grid column `col`; a column beyond the collection is visible and
  // left-aligned.
  const TkxCollectionGridColumn& Column(int32_t col) const;

 private:
  TkxCollectionGridColumn default_;
};

// Called for each cell the HTML and XML forms write: may fill `data` (the XML form's
// "data" attribute) and change `value` (the text written).
using TGridSaveCellProc = std::function<void(int32_t col, int32_t row, std::string& data, std::string& value)>;

struct TkxGridCells {
  int32_t FixedRows = 0;
  int32_t FixedCols = 0;
  int32_t RowCount = 0;
  int32_t ColCount = 0;
  std::vector<std::string> Cells;  // row by row, RowCount * ColCount

  // Changes the size, keeping the texts that stay inside it.
  void Resize(int32_t rows, int32_t cols);
  const std::string& Cell(int32_t col, int32_t row) const { return Cells[Index(col, row)]; }
  std::string& Cell(int32_t col, int32_t row) { return Cells[Index(col, row)]; }

 private:
  std::size_t Index(int32_t col, int32_t row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(ColCount) + static_cast<std::size_t>(col);
  }
};

struct TkxGridExport {
  TGridFileType FileType = TGridFileType::gftBin;
  bool SaveFixedCells = false;  // gfoSaveFixedCells
  const TkxCollectionGridColumns* Columns = nullptr;
  TGridSaveCellProc OnSaveCell;
};

// The bytes of the form `how.FileType` selects. `file_name` gives the HTML title: its
// name without folder and without the text from its last ".".
std::string GridFileBytes(const TkxGridCells& grid, const TkxGridExport& how, std::string_view file_name);

// Reads what the binary form wrote into `grid`: the counts (and, when the bytes carry
// them, the fixed counts) and the cells from the first saved row and column on. False,
// with `grid` untouched, when the bytes are not a complete binary form of a grid.
bool ReadGridBinary(std::string_view bytes, TkxGridCells& grid);

}  // namespace velmora
