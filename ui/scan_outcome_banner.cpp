/*
 * Shows how the last scan ended in a tinted frame, with a bold headline, a multi-line details
 * label and buttons whose visibility depends on that outcome. ShowOutcome and ShowRefusal both set
 * kind_, the texts, copy_folder_ and the buttons, then show the frame. paintEvent reads kind_ to
 * choose the tint. The button handlers read copy_folder_ when clicked, so they act on the most
 * recently shown outcome. Open and ShowBrokenLinks are replaceable callbacks, and Open starts as
 * OpenWithDesktop.
 */
#include "ui/scan_outcome_banner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "project/address_commands.h"
#include "ui/desktop_open.h"
#include "ui/window_messages.h"

namespace velmora {
namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Gives the address count, with the per-code counts in parentheses only when any codes were
// tallied; a tally of 0 addresses and no codes gives just "0".
std::string CodesText(const TResponseCodeTally& tally) {
  std::string text = std::to_string(tally.Addresses);
  if (!tally.Codes.empty()) text += " (" + ResponseCodeCountsText(tally) + ")";
  return text;
}

}  // namespace

TScanOutcomeBanner::TScanOutcomeBanner(TkxlgLanguageController& language, QWidget* parent)
    : QFrame(parent), Open(OpenWithDesktop), language_(language) {
  setObjectName("pnlScanOutcome");
  setFrameShape(QFrame::StyledPanel);
  auto* layout = new QHBoxLayout(this);
  auto* texts = new QVBoxLayout;
  headline_ = new QLabel;
  headline_->setObjectName("lblScanOutcome");
  QFont bold = headline_->font();
  bold.setBold(true);
  headline_->setFont(bold);
  details_ = new QLabel;
  details_->setObjectName("lblScanOutcomeDetails");
  details_->setWordWrap(true);
  details_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  texts->addWidget(headline_);
  texts->addWidget(details_);
  layout->addLayout(texts, 1);

  open_copy_ = new QPushButton("&Open copy");
  open_copy_->setObjectName("btnScanOutcomeOpenCopy");
  show_folder_ = new QPushButton("Show in fol&der");
  show_folder_->setObjectName("btnScanOutcomeShowFolder");
  broken_links_ = new QPushButton("&Broken links");
  broken_links_->setObjectName("btnScanOutcomeBrokenLinks");
  auto* close = new QToolButton;
  close->setObjectName("btnScanOutcomeClose");
  close->setAutoRaise(true);
  close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  close->setAccessibleName("Close");
  close->setToolTip("Close");
  for (QWidget* button : {static_cast<QWidget*>(open_copy_), static_cast<QWidget*>(show_folder_),
                          static_cast<QWidget*>(broken_links_), static_cast<QWidget*>(close)}) {
    layout->addWidget(button, 0, Qt::AlignTop);
  }
  // The copy button opens the address that OfflineCopyAddress derives from the folder; the folder
  // button opens the folder itself.
  connect(open_copy_, &QPushButton::clicked, this, [this] { Open(OfflineCopyAddress(copy_folder_)); });
  connect(show_folder_, &QPushButton::clicked, this, [this] { Open(copy_folder_); });
  connect(broken_links_, &QPushButton::clicked, this, [this] {
    // ShowBrokenLinks may be unset, in which case the click does nothing.
    if (ShowBrokenLinks) ShowBrokenLinks();
  });
  // Closing only hides the banner; the next ShowOutcome or ShowRefusal shows it again.
  connect(close, &QToolButton::clicked, this, &QWidget::hide);
  // The banner stays hidden until an outcome or a refusal is shown.
  hide();
}

void TScanOutcomeBanner::paintEvent(QPaintEvent* event) {
  // The kind's colour mixed into the window colour at paint time, so the strip fits the
  // light or dark theme in use, also after the theme changed.
  const QColor tint = kind_ == TScanOutcomeKind::Done      ? QColor(46, 160, 67)
                      : kind_ == TScanOutcomeKind::Stopped ? QColor(212, 160, 23)
                                                           : QColor(208, 49, 45);
  // Each channel is 78% window colour and 22% tint. Example: a white window's red 255 mixed with
  // the Done green's red 46 gives (255*78+46*22)/100 = 209.
  const QColor base = palette().color(QPalette::Window);
  constexpr int kTintPercent = 22;
  auto mix = [](int from, int to) { return (from * (100 - kTintPercent) + to * kTintPercent) / 100; };
  QPainter painter(this);
  painter.fillRect(rect(),
                   QColor(mix(base.red(), tint.red()), mix(base.green(), tint.green()), mix(base.blue(), tint.blue())));
  // The painter is ended before the frame draws its border, so two painters are never active on
  // the widget at once.
  painter.end();
  QFrame::paintEvent(event);
}

void TScanOutcomeBanner::ShowOutcome(const TScanOutcome& outcome) {
  kind_ = outcome.Kind;
  const TkxlgMessage& headline = outcome.Kind == TScanOutcomeKind::Done      ? kLgMsgScanOutcomeDone
                                 : outcome.Kind == TScanOutcomeKind::Stopped ? kLgMsgScanOutcomeStopped
                                                                             : kLgMsgScanOutcomeFailed;
  QString head = Q(language_.GetMessage(headline));
  // When no internal address answered 2xx or 3xx, a dash and the root-failed message are appended
  // to the headline.
  if (outcome.NothingFetched)
    head += QString::fromUtf8(" \u2013 ") + Q(language_.GetMessage(kLgMsgScanOutcomeRootFailed));
  headline_->setText(head);
  QStringList lines;
  lines << Q(
      WindowMessage(language_, kLgMsgScanOutcomeAddresses,
                    {{"dynInternal", CodesText(outcome.Internal)}, {"dynExternal", CodesText(outcome.External)}}));
  // The folder is stored before the lines are built, so the visibility checks below and the click
  // handlers use the same folder.
  copy_folder_ = outcome.CopyFolder;
  if (!copy_folder_.empty()) {
    lines << Q(WindowMessage(language_, kLgMsgScanOutcomeSaved,
                             {{"dynCount", std::to_string(outcome.Save.Files)}, {"dynDirFilePathName", copy_folder_}}));
  }
  if (outcome.Save.Failed > 0) {
    lines << Q(
        WindowMessage(language_, kLgMsgScanOutcomeSaveFailed,
                      {{"dynCount", std::to_string(outcome.Save.Failed)}, {"dynReason", outcome.Save.FirstReason}}));
  }
  details_->setText(lines.join('\n'));
  // Open copy needs at least one saved file, while Show in folder needs only a folder, so a copy
  // with zero files still offers its folder.
  open_copy_->setVisible(!copy_folder_.empty() && outcome.Save.Files > 0);
  show_folder_->setVisible(!copy_folder_.empty());
  // Broken links appears only when at least one internal or external address answered 4xx or 5xx
  // or gave no answer.
  broken_links_->setVisible(outcome.Broken > 0);
  show();
}

void TScanOutcomeBanner::ShowRefusal(const QString& reason) {
  kind_ = TScanOutcomeKind::Failed;
  headline_->setText(Q(language_.GetMessage(kLgMsgScanOutcomeNotStarted)));
  details_->setText(reason);
  // The folder is cleared so no folder from an earlier outcome stays stored while the buttons are
  // hidden.
  copy_folder_.clear();
  for (QPushButton* button : {open_copy_, show_folder_, broken_links_}) button->hide();
  show();
}

}  // namespace velmora
