/*
 * Builds the About dialog from two tab pages: the program facts, and a Key/Value grid filled from
 * CollectAboutData. The window texts then translate it. Both buttons of the data page write the
 * grid to an HTML file through SaveToFile, and Written turns a failed write into a warning.
 */
#include "ui/form_about.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "text/builtin_messages.h"
#include "text/language_controller.h"
#include "text/program_identity.h"
#include "ui/about_data.h"

namespace velmora {

namespace {

// Takes the length from the view, so the text needs no terminating null.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TFormAbout::TFormAbout(const TkxProgramFolders& folders, TkxlgLanguageController& language, QWidget* parent)
    : QDialog(parent), language_(language), texts_(language, std::string(kLgFileShared), "__About") {
  setObjectName("FormAbout");
  setWindowTitle(Q(language.GetMessage(kLgMsgAboutCaption)));
  pages_ = new QTabWidget(this);
  pages_->setObjectName("pcAbout");
  pages_->addTab(BuildAboutPage(), "About");
  pages_->addTab(BuildDataPage(folders), "Data");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addWidget(buttons);
  resize(640, 460);
  // Runs last, once every page and widget of the dialog exists.
  texts_.Collect(this);
  texts_.Apply();
}

QWidget* TFormAbout::BuildAboutPage() {
  auto* page = new QWidget(this);
  page->setObjectName("tsAbout");
  auto* title = new QLabel(Q(std::string(kProgramNameShort) + " " + std::string(kProgramVersion)), page);
  QFont big = title->font();
  // The title is 1.6 times the label's default point size and bold: 10 pt becomes 16 pt.
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  title->setFont(big);
  auto* facts = new QLabel(page);
  facts->setTextFormat(Qt::RichText);
  facts->setOpenExternalLinks(true);
  facts->setWordWrap(true);
  const QString url = Q(kCompanyUrlFull).toHtmlEscaped();
  // The translated messages are HTML-escaped so that markup characters in them show as text in the
  // rich-text label. The escaped address serves as both the link target and the link text, and the
  // label opens it outside the program.
  facts->setText(Q(language_.GetMessage(kLgMsgCheckUpdatesDistributedBy)).toHtmlEscaped() + "<br>" +
                 Q(language_.GetMessage(kLgMsgCheckUpdatesRights)).toHtmlEscaped() + "<br><br>" + "Released " +
                 Q(kProgramReleaseDate) + "<br><a href=\"" + url + "\">" + url + "</a>");
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(title);
  layout->addWidget(facts);
  layout->addStretch();
  return page;
}

QWidget* TFormAbout::BuildDataPage(const TkxProgramFolders& folders) {
  auto* page = new QWidget(this);
  page->setObjectName("tsData");
  grid_ = new TkxStringGrid(page);
  grid_->setObjectName("sgData");
  grid_->FileType = TGridFileType::gftHTML;
  grid_->SaveFixedCells = true;
  grid_->Columns().Items = {{0, "Key", "Key", true, true, TGridAlignment::Left, TGridAlignment::Left},
                            {0, "Value", "Value", true, true, TGridAlignment::Left, TGridAlignment::Left}};
  const TAboutDataRows rows = CollectAboutData(folders);
  TkxGridCells cells;
  // One row more than the data rows, for the header row that FixedRows marks as fixed.
  cells.Resize(static_cast<int32_t>(rows.size()) + 1, 2);
  cells.FixedRows = 1;
  cells.Cell(0, 0) = "Key";
  cells.Cell(1, 0) = "Value";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    cells.Cell(0, static_cast<int32_t>(i) + 1) = rows[i].first;
    cells.Cell(1, static_cast<int32_t>(i) + 1) = rows[i].second;
  }
  grid_->Load(cells);
  grid_->resizeColumnToContents(0);

  auto* save = new QPushButton("Save...", page);
  save->setObjectName("btnDataSave");
  auto* collect = new QPushButton("Collect data for support...", page);
  collect->setObjectName("btnDataCollect");
  connect(save, &QPushButton::clicked, this, [this] {
    QFileDialog dialog(this, Q(language_.GetMessage(kLgMsgAboutSaveDataTitle)), QString(), "HTML (*.html *.htm)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets .html.
    dialog.setDefaultSuffix("html");
    dialog.selectFile("data.html");
    // A cancelled dialog writes nothing.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      SaveDataTo(dialog.selectedFiles().first().toStdString());
    }
  });
  connect(collect, &QPushButton::clicked, this, [this] {
    const QString folder = QFileDialog::getExistingDirectory(this, Q(language_.GetMessage(kLgMsgSelectOutputDir)));
    if (!folder.isEmpty()) CollectDataInto(folder.toStdString());
  });
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(collect);
  buttons->addWidget(save);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(grid_);
  layout->addLayout(buttons);
  return page;
}

bool TFormAbout::Written(bool ok, const std::string& file_name) {
  if (!ok) {
    // The file name is stored in a language variable before the failure message is fetched.
    language_.SetVariable("dynDirFilePathName", file_name, true);
    QMessageBox::warning(this, windowTitle(), Q(language_.GetMessage(kLgMsgAboutSaveDataFailed)));
  }
  return ok;
}

bool TFormAbout::SaveDataTo(const std::string& file_name) {
  return Written(grid_->SaveToFile(file_name, true), file_name);
}

bool TFormAbout::CollectDataInto(const std::string& folder) {
  // A slash is added only when the folder does not end in one: "/tmp" and "/tmp/" both give
  // "/tmp/data.html".
  const std::string file_name = folder + (folder.ends_with('/') ? "" : "/") + "data.html";
  return Written(grid_->SaveToFile(file_name, false), file_name);
}

}  // namespace velmora
