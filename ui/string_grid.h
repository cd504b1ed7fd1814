#pragma once

// A grid of text cells with column descriptions, in-place editing and the six file
// forms of grid_export.h. Fixed rows and columns are shown as non-editable heading cells.

#include <QTableWidget>
#include <string>

#include "ui/grid_export.h"

namespace velmora {

class TkxStringGrid : public QTableWidget {
 public:
  explicit TkxStringGrid(QWidget* parent = nullptr);

  TGridFileType FileType = TGridFileType::gftBin;
  bool SaveFixedCells = false;  // gfoSaveFixedCells
  TGridSaveCellProc OnSaveCell;

  // The column descriptions; ApplyColumns shows their visibility and alignments.
  TkxCollectionGridColumns& Columns() { return columns_; }
  void ApplyColumns();

  void SetFixed(int32_t rows, int32_t cols);
  void SetSize(int32_t rows, int32_t cols);
  int32_t FixedRows() const { return fixed_rows_; }
  int32_t FixedCols() const { return fixed_cols_; }
  std::string Cell(int32_t col, int32_t row) const;
  void SetCell(int32_t col, int32_t row, const std::string& text);
  // Appends a row, or deletes one; both mark the grid modified.
  int32_t AddRow();
  void DeleteRow(int32_t row);

  // Set when an edit changed a cell's text or a row was added or deleted.
  bool Modified() const { return modified_; }

  // The grid's content as the file forms read it (a pending edit is taken first).
  TkxGridCells Content();
  // Replaces the content; clears the modified flag (the grid was loaded).
  void Load(const TkxGridCells& cells);
  // Writes the form FileType selects (replacing the file as a whole); false when it
  // could not be written. Clears the modified flag when asked and the file was written.
  bool SaveToFile(const std::string& file_name, bool clear_modified);
  // Takes `source`'s content through the binary form.
  void Assign(TkxStringGrid& source);

 private:
  void ShowCell(int32_t col, int32_t row, const std::string& text);
  void Restyle();

  TkxCollectionGridColumns columns_;
  int32_t fixed_rows_ = 0;
  int32_t fixed_cols_ = 0;
  bool modified_ = false;
  bool filling_ = false;
};

}  // namespace velmora
