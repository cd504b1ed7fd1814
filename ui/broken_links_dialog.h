#pragma once

// "Broken links": each failing address of the scan with the pages that link to it, as a
// tree (address, then its linking pages below it), and "Export..." to a CSV file with
// one line per failing address and linking page.

#include <QDialog>
#include <QStandardItemModel>
#include <QString>
#include <vector>

#include "ui/broken_links_report.h"

class QTreeView;

namespace velmora {

// The export's text: a header line, then "address,code,linking page" per pair (a
// failing address that no page links to has one line with the last cell empty).
QString BrokenLinksCsv(const std::vector<TBrokenLink>& links);

class TBrokenLinksDialog : public QDialog {
 public:
  explicit TBrokenLinksDialog(std::vector<TBrokenLink> links, QWidget* parent = nullptr);

  const QStandardItemModel& Model() const { return model_; }
  // Writes the export to `path` whole or not at all; false with the reason in `*error`.
  bool ExportTo(const QString& path, QString* error) const;

 private:
  void Export();

  std::vector<TBrokenLink> links_;
  QStandardItemModel model_;
  QTreeView* view_;
};

}  // namespace velmora
