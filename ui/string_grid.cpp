/*
 * Shows a table of text cells whose leading fixed rows and columns are bold, read-only headings.
 * Every programmatic change runs with filling_ set, so the itemChanged handler counts only the
 * person's edits as modifications. Restyle walks every cell and sets its alignment, font,
 * background and edit flags from the column descriptions and the fixed counts. It runs again after
 * a resize, a new fixed count, a cell change or a new row. Content and Load convert between the
 * widget and TkxGridCells. SaveToFile and Assign both go through GridFileBytes, and Assign reads
 * the result back with ReadGridBinary.
 */
#include "ui/string_grid.h"

#include <QHeaderView>

#include "foundation/ini_file.h"

namespace velmora {

namespace {

Qt::Alignment ToQt(TGridAlignment alignment) {
  switch (alignment) {
    case TGridAlignment::Right:
      return Qt::AlignRight | Qt::AlignVCenter;
    case TGridAlignment::Center:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case TGridAlignment::Left:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

TkxStringGrid::TkxStringGrid(QWidget* parent) : QTableWidget(parent) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  // itemChanged also fires for setText and restyling, so only changes made while filling_ is clear
  // mark the grid modified.
  connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem*) {
    if (!filling_) modified_ = true;
  });
}

void TkxStringGrid::ApplyColumns() {
  // Visibility comes from each column's description, and Restyle then reapplies alignment and
  // read-only state from the same descriptions.
  for (int32_t col = 0; col < columnCount(); ++col) setColumnHidden(col, !columns_.Column(col).Visible);
  Restyle();
}

void TkxStringGrid::SetFixed(int32_t rows, int32_t cols) {
  // Clamped to the current size: SetFixed(2, 1) on an empty grid leaves both counts 0, so call
  // SetSize first.
  fixed_rows_ = std::clamp(rows, 0, rowCount());
  fixed_cols_ = std::clamp(cols, 0, columnCount());
  Restyle();
}

void TkxStringGrid::SetSize(int32_t rows, int32_t cols) {
  // Restores the earlier value rather than clearing it, so a caller that is already filling stays
  // guarded.
  const bool was_filling = filling_;
  filling_ = true;
  setRowCount(std::max(rows, 0));
  setColumnCount(std::max(cols, 0));
  filling_ = was_filling;
  // Shrinking the grid trims the fixed counts so they never exceed its rows and columns.
  fixed_rows_ = std::min(fixed_rows_, rowCount());
  fixed_cols_ = std::min(fixed_cols_, columnCount());
  ApplyColumns();
}

std::string TkxStringGrid::Cell(int32_t col, int32_t row) const {
  const QTableWidgetItem* cell = item(row, col);
  return cell == nullptr ? std::string() : cell->text().toStdString();
}

// Creates the item on first use; it neither guards nor restyles, so each caller handles both.
void TkxStringGrid::ShowCell(int32_t col, int32_t row, const std::string& text) {
  QTableWidgetItem* cell = item(row, col);
  if (cell == nullptr) {
    cell = new QTableWidgetItem();
    setItem(row, col, cell);
  }
  cell->setText(QString::fromStdString(text));
}

void TkxStringGrid::SetCell(int32_t col, int32_t row, const std::string& text) {
  // A program-set cell is not an edit, so it leaves Modified unchanged.
  filling_ = true;
  ShowCell(col, row, text);
  filling_ = false;
  // Restyles the whole grid, so filling many cells with SetCell costs one full pass each.
  Restyle();
}

int32_t TkxStringGrid::AddRow() {
  // The new row has no items yet, so Restyle skips it until cells are set.
  filling_ = true;
  insertRow(rowCount());
  filling_ = false;
  modified_ = true;
  Restyle();
  return rowCount() - 1;
}

void TkxStringGrid::DeleteRow(int32_t row) {
  // Out-of-range rows are ignored and do not mark the grid modified.
  if (row < 0 || row >= rowCount()) return;
  removeRow(row);
  fixed_rows_ = std::min(fixed_rows_, rowCount());
  modified_ = true;
}

void TkxStringGrid::Restyle() {
  const bool was_filling = filling_;
  filling_ = true;
  QFont heading = font();
  heading.setBold(true);
  for (int32_t row = 0; row < rowCount(); ++row) {
    for (int32_t col = 0; col < columnCount(); ++col) {
      QTableWidgetItem* cell = item(row, col);
      if (cell == nullptr) continue;
      // A cell is a heading when it lies in a fixed row or a fixed column; with one of each, both
      // (0, 3) and (3, 0) are headings.
      const bool fixed = row < fixed_rows_ || col < fixed_cols_;
      const TkxCollectionGridColumn& column = columns_.Column(col);
      cell->setTextAlignment(ToQt(fixed ? column.FixedAlignmentHorz : column.ValueAlignmentHorz));
      cell->setFont(fixed ? heading : font());
      cell->setBackground(fixed ? palette().button() : palette().base());
      Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      // Headings and cells of read-only columns can be selected but not edited.
      if (!fixed && !column.IsReadOnly) flags |= Qt::ItemIsEditable;
      cell->setFlags(flags);
    }
  }
  filling_ = was_filling;
}

TkxGridCells TkxStringGrid::Content() {
  // A pending edit belongs to the content; the editor comes back afterwards.
  QWidget* editor = state() == QAbstractItemView::EditingState ? indexWidget(currentIndex()) : nullptr;
  // Falls back to the focused widget when no index widget is set for the edited cell.
  if (editor == nullptr && state() == QAbstractItemView::EditingState) editor = focusWidget();
  const bool had_focus = editor != nullptr && editor->hasFocus();
  // Remembered so the same cell's editor can be reopened after the read.
  const QModelIndex editing = currentIndex();
  if (editor != nullptr) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
  TkxGridCells cells;
  // Resize takes rows first, whereas Cell takes the column first.
  cells.Resize(rowCount(), columnCount());
  cells.FixedRows = fixed_rows_;
  cells.FixedCols = fixed_cols_;
  for (int32_t row = 0; row < rowCount(); ++row) {
    for (int32_t col = 0; col < columnCount(); ++col) cells.Cell(col, row) = Cell(col, row);
  }
  // Editing resumes at the same cell; focus returns only when the editor had it.
  if (editor != nullptr) {
    edit(editing);
    if (had_focus) setFocus();
  }
  return cells;
}

void TkxStringGrid::Load(const TkxGridCells& cells) {
  filling_ = true;
  // Items are cleared before resizing, so no old text survives in reused positions.
  clearContents();
  setRowCount(cells.RowCount);
  setColumnCount(cells.ColCount);
  for (int32_t row = 0; row < cells.RowCount; ++row) {
    for (int32_t col = 0; col < cells.ColCount; ++col) ShowCell(col, row, cells.Cell(col, row));
  }
  // The fixed counts are taken as stored, then ApplyColumns restyles with them.
  fixed_rows_ = cells.FixedRows;
  fixed_cols_ = cells.FixedCols;
  filling_ = false;
  ApplyColumns();
  modified_ = false;
}

bool TkxStringGrid::SaveToFile(const std::string& file_name, bool clear_modified) {
  // The saved form depends on FileType, SaveFixedCells, this grid's column descriptions and the
  // OnSaveCell callback.
  const TkxGridExport how{FileType, SaveFixedCells, &columns_, OnSaveCell};
  // On a failed write the modified flag stays as it was.
  if (!WriteFileAtomically(file_name, GridFileBytes(Content(), how, file_name))) return false;
  if (clear_modified) modified_ = false;
  return true;
}

void TkxStringGrid::Assign(TkxStringGrid& source) {
  // The binary copy is made without column descriptions or a save-cell callback.
  const TkxGridExport how{TGridFileType::gftBin, source.SaveFixedCells, nullptr, nullptr};
  TkxGridCells cells = Content();
  // When the bytes cannot be read back, Load is skipped and this grid keeps its content.
  if (ReadGridBinary(GridFileBytes(source.Content(), how, {}), cells)) Load(cells);
}

}  // namespace velmora
