#pragma once

// The comma-separated text of a data view or list, as "Print" and "Export..." give it:
// every cell trimmed, a double quote turned into two single quotes, a cell holding a
// comma or a line break enclosed in double quotes, cells joined by "," and lines by
// CR LF.

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>
#include <vector>

namespace velmora {

QString CsvCell(const QString& text);
QString CsvLine(const QStringList& cells);

struct TCsvOptions {
  std::vector<int> Columns;        // shown columns in their order
  bool Headers = false;            // the first line holds the column captions
  QString HeaderPrefix;            // put before the first caption ("address: ")
  bool FlattenLineBreaks = false;  // line breaks inside cells become two blanks
};

// Every row of `model`, depth first in the model's order, children after their parent
// whether or not a view shows them expanded.
QString ModelCsvText(const QAbstractItemModel& model, const TCsvOptions& options);

}  // namespace velmora
