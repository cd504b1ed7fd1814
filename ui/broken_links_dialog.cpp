/*
 * Shows the broken links of a scan as a two-level tree and exports them as CSV. The dialog keeps
 * its own copy of the links, builds the item model from it once in the constructor, and uses the
 * same copy for the export, so the tree and the file describe one list. Export asks for a path and
 * hands it to ExportTo, which writes the text of BrokenLinksCsv through QSaveFile.
 */
#include "ui/broken_links_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeView>
#include <QVBoxLayout>

#include "sitedata/response_code.h"
#include "ui/csv_text.h"

namespace velmora {
namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

QString CodeCaption(uint8_t index) {
  return Q(ResponseIndexCaption(index));
}

}  // namespace

// Lines end in CRLF. The code cell is the text from ResponseIndexToText, not the caption the tree
// shows.
QString BrokenLinksCsv(const std::vector<TBrokenLink>& links) {
  QString text = CsvLine({"Address", "Response code", "Linked from"}) + "\r\n";
  for (const TBrokenLink& link : links) {
    const QString code = Q(ResponseIndexToText(link.ResponseCode));
    // An address that no page links to still gets one line. One with two linking pages gets two
    // lines, each repeating address and code.
    if (link.LinkedFrom.empty()) text += CsvLine({Q(link.Address), code, QString()}) + "\r\n";
    for (const std::string& page : link.LinkedFrom) text += CsvLine({Q(link.Address), code, Q(page)}) + "\r\n";
  }
  return text;
}

TBrokenLinksDialog::TBrokenLinksDialog(std::vector<TBrokenLink> links, QWidget* parent)
    : QDialog(parent), links_(std::move(links)) {
  setObjectName("dlgBrokenLinks");
  setWindowTitle("Broken links");
  model_.setHorizontalHeaderLabels({"Address", "Response code", "Linked from"});
  for (const TBrokenLink& link : links_) {
    // The third column shows how many pages link to the address. The pages themselves become child
    // rows of the address item, so they appear under the first column once expanded.
    QList<QStandardItem*> row{new QStandardItem(Q(link.Address)), new QStandardItem(CodeCaption(link.ResponseCode)),
                              new QStandardItem(QString::number(link.LinkedFrom.size()))};
    for (const std::string& page : link.LinkedFrom) row.front()->appendRow(new QStandardItem(Q(page)));
    row[2]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    model_.appendRow(row);
  }
  for (QStandardItem* item : model_.findItems("*", Qt::MatchWildcard | Qt::MatchRecursive)) item->setEditable(false);

  auto* layout = new QVBoxLayout(this);
  auto* summary = new QLabel(
      links_.empty() ? QString("No broken links: every address answered.")
                     : QString("%1 addresses failed; below each, the pages that link to it.").arg(links_.size()));
  summary->setObjectName("lblBrokenLinksSummary");
  summary->setWordWrap(true);
  layout->addWidget(summary);
  view_ = new QTreeView;
  view_->setObjectName("tvBrokenLinks");
  view_->setAccessibleName("Broken links");
  view_->setModel(&model_);
  view_->setAlternatingRowColors(true);
  view_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  view_->header()->setStretchLastSection(false);
  view_->expandAll();
  layout->addWidget(view_, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  QPushButton* export_button = buttons->addButton("&Export...", QDialogButtonBox::ActionRole);
  export_button->setObjectName("btnBrokenLinksExport");
  // With an empty list the button stays disabled, so Export is never reached from it with nothing
  // to write.
  export_button->setEnabled(!links_.empty());
  connect(export_button, &QPushButton::clicked, this, [this] { Export(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(760, 460);
}

bool TBrokenLinksDialog::ExportTo(const QString& path, QString* error) const {
  // Written whole or not at all: an older file stays until the new one is complete.
  QSaveFile file(path);
  // The steps run in turn and stop at the first failure. Without commit, QSaveFile discards its
  // temporary file when it is destroyed.
  if (file.open(QIODevice::WriteOnly) && file.write(BrokenLinksCsv(links_).toUtf8()) >= 0 && file.commit()) {
    return true;
  }
  // errorString describes the step that failed; with a null pointer the reason is simply dropped.
  if (error != nullptr) *error = file.errorString();
  return false;
}

void TBrokenLinksDialog::Export() {
  const QString path = QFileDialog::getSaveFileName(this, "Export broken links", "broken-links.csv", "CSV (*.csv)");
  // An empty path means the file dialog was cancelled; nothing is written or shown.
  if (path.isEmpty()) return;
  QString error;
  if (!ExportTo(path, &error)) QMessageBox::critical(this, "Export broken links", error);
}

}  // namespace velmora
