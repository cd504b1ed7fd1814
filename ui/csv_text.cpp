/*
 * Turns text and item models into comma-separated text: CsvCell prepares one cell, CsvLine joins a
 * row of cells, and ModelCsvText walks a whole model and can put a caption line first.
 */
#include "ui/csv_text.h"

#include <utility>

namespace velmora {

QString CsvCell(const QString& text) {
  QString cell = text.trimmed();
  // For example, He said "hi" becomes He said ''hi''. No double quote is left inside a cell, so
  // enclosing it in quotes needs no further escaping.
  cell.replace('"', "''");
  if (cell.contains(',') || cell.contains('\n') || cell.contains('\r')) cell = '"' + cell + '"';
  return cell;
}

QString CsvLine(const QStringList& cells) {
  QStringList out;
  for (const QString& cell : cells) out << CsvCell(cell);
  return out.join(',');
}

QString ModelCsvText(const QAbstractItemModel& model, const TCsvOptions& options) {
  auto cell_text = [&options](QString text) {
    if (options.FlattenLineBreaks) {
      text.replace("\r\n", "  ");
      text.replace('\n', "  ");
      text.replace('\r', "  ");
    }
    return text;
  };
  QStringList lines;
  if (options.Headers) {
    QStringList captions;
    for (int column : options.Columns) {
      captions << cell_text(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    }
    // The prefix goes before the first caption only, and nowhere when no column is chosen.
    if (!captions.isEmpty()) captions.front().prepend(options.HeaderPrefix);
    lines << CsvLine(captions);
  }
  // Depth first without recursion: a site tree can be deep.
  std::vector<std::pair<QModelIndex, int>> stack{{QModelIndex(), 0}};
  while (!stack.empty()) {
    // Each stack entry is a parent and the next child row to emit; the reference is used up before
    // emplace_back can move the vector.
    auto& [parent, next] = stack.back();
    if (next >= model.rowCount(parent)) {
      stack.pop_back();
      continue;
    }
    const QModelIndex row = model.index(next++, 0, parent);
    QStringList cells;
    for (int column : options.Columns) cells << cell_text(model.index(row.row(), column, parent).data().toString());
    lines << CsvLine(cells);
    // The emitted row is pushed as a parent, so its children come before its next sibling. For
    // example, top rows A and B, with A holding A1, give A, A1, B.
    stack.emplace_back(row, 0);
  }
  return lines.join("\r\n");
}

}  // namespace velmora
