/*
 * Builds the live statistics panel and its page-rate chart, which the window feeds through
 * repeated Update calls. The dashboard owns the rate history, the fetched-addresses model and the
 * journal cursor. The chart holds only a reference to that history and is asked to repaint on each
 * Start and Update. Start clears history, labels, list and cursor before a new scan, so the next
 * Since call reads the journal from position 0. The labels are kept in values_ indexed by
 * TDashboardField, so Value returns exactly what was last shown.
 */
#include "ui/scan_dashboard.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace velmora {
namespace {

struct FieldInfo {
  TDashboardField Field;
  const char* Caption;
  const char* Name;
};

// Grid positions follow the order of this table, while each value label is stored at its Field's
// slot in values_. Name becomes the value label's object name, and the caption label gets Name
// with "Caption" appended.
constexpr std::array<FieldInfo, kDashboardFieldCount> kFields{{
    {TDashboardField::Done, "Done:", "lblLiveDone"},
    {TDashboardField::Queued, "Queued:", "lblLiveQueued"},
    {TDashboardField::PagesPerSecond, "Pages per second:", "lblLivePagesPerSecond"},
    {TDashboardField::Elapsed, "Time:", "lblLiveElapsed"},
    {TDashboardField::BytesReceived, "Received:", "lblLiveBytes"},
    {TDashboardField::ClientErrors, "Refused (4xx):", "lblLiveClientErrors"},
    {TDashboardField::ServerErrors, "Server errors (5xx):", "lblLiveServerErrors"},
    {TDashboardField::NetworkErrors, "Network errors:", "lblLiveNetworkErrors"},
    {TDashboardField::WriteFailures, "Write failures:", "lblLiveWriteFailures"},
}};
// Fields per line of the grid; each line is a caption row over a value row.
constexpr std::size_t kFieldsPerLine = 5;

// Inset in pixels between the widget edge and the plotted frame, on every side.
constexpr int kChartMargin = 4;

}  // namespace

// The chart keeps no samples of its own; it reads the given history at each paint.
TPageRateChart::TPageRateChart(const TPageRateHistory& history, QWidget* parent) : QWidget(parent), history_(history) {
  setObjectName("chLivePagesPerSecond");
  setMinimumHeight(90);
  setAccessibleName("Pages per second over time");
}

void TPageRateChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(kChartMargin, kChartMargin, -kChartMargin, -kChartMargin);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(area);
  const auto& rates = history_.Rates();
  const double highest = history_.Highest();
  painter.setPen(palette().color(QPalette::PlaceholderText));
  // The peak label is drawn before the early return, so an empty or flat chart still shows its
  // scale, for example "0.0".
  painter.drawText(area.adjusted(4, 2, -4, -2), Qt::AlignTop | Qt::AlignLeft, QString::number(highest, 'f', 1));
  // A line needs at least two samples, and a zero peak would divide by zero in the y mapping
  // below.
  if (rates.size() < 2 || highest <= 0.0) return;
  const double first = static_cast<double>(rates.front().ElapsedMs);
  // x maps time since the first sample onto the width, with span at least 1 ms so equal timestamps
  // cannot divide by zero. Example: with samples at 1000 and 3000 ms on a 200 px area, a sample at
  // 2000 ms lands 100 px from the left. y runs up from the bottom, so the peak rate touches the
  // top.
  const double span = std::max(1.0, static_cast<double>(rates.back().ElapsedMs) - first);
  QPainterPath line;
  for (std::size_t i = 0; i < rates.size(); ++i) {
    const QPointF point(area.left() + (static_cast<double>(rates[i].ElapsedMs) - first) / span * area.width(),
                        area.bottom() - rates[i].PagesPerSecond / highest * area.height());
    if (i == 0) {
      line.moveTo(point);
    } else {
      line.lineTo(point);
    }
  }
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  painter.drawPath(line);
}

// The field labels sit in a grid, with the chart, the list caption and the list spanning the full
// width beneath.
TScanDashboard::TScanDashboard(QWidget* parent) : QGroupBox("Live", parent) {
  setObjectName("gbScanLive");
  auto* layout = new QGridLayout(this);
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    auto* caption = new QLabel(kFields[i].Caption);
    caption->setObjectName(QString(kFields[i].Name) + "Caption");
    auto* value = new QLabel;
    value->setObjectName(kFields[i].Name);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont big = value->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    value->setFont(big);
    // Each line of fields uses two grid rows, captions over values. With 5 fields per line, index
    // 5 puts its caption at row 2, column 0 and its value at row 3.
    const int row = static_cast<int>(i / kFieldsPerLine) * 2;
    const int column = static_cast<int>(i % kFieldsPerLine);
    layout->addWidget(caption, row, column);
    layout->addWidget(value, row + 1, column);
    values_[static_cast<std::size_t>(kFields[i].Field)] = value;
  }
  const int width = static_cast<int>(kFieldsPerLine);
  // The first row after the fields is the number of lines rounded up, times two. For 9 fields,
  // (9+4)/5 = 2 lines give row 4 for the chart, row 5 for the list caption and row 6 for the list.
  const int next_row = static_cast<int>((kFields.size() + kFieldsPerLine - 1) / kFieldsPerLine) * 2;
  chart_ = new TPageRateChart(history_);
  layout->addWidget(chart_, next_row, 0, 1, width);
  auto* list_caption = new QLabel("Latest addresses fetched:");
  auto* list = new QTableView;
  list->setObjectName("tvLiveFetched");
  list->setAccessibleName("Latest addresses fetched");
  list_caption->setBuddy(list);
  // The view shows the dashboard's own model, so entries appended to fetched_ appear with no
  // further wiring.
  list->setModel(&fetched_);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->verticalHeader()->hide();
  list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
  list->horizontalHeader()->setSectionResizeMode(TFetchedAddressesModel::Address, QHeaderView::Stretch);
  list->setMinimumHeight(140);
  layout->addWidget(list_caption, next_row + 1, 0, 1, width);
  layout->addWidget(list, next_row + 2, 0, 1, width);
  // Only the list row stretches, so extra height goes to the address list rather than the chart or
  // the labels.
  layout->setRowStretch(next_row + 2, 1);
}

void TScanDashboard::Start() {
  history_.Clear();
  for (QLabel* value : values_) value->clear();
  fetched_.Clear();
  journal_seen_ = 0;
  chart_->update();
}

void TScanDashboard::Update(const TkxFetchProgressCounters& counters, int64_t elapsed_ms, const QString& elapsed_text,
                            bool running, const TkxFetchJournal* journal, const TkxSaveTally& saves) {
  // Done shows the analysed-references counter and queued is derived from the listed-found
  // counter. The chart is fed the analysed-content counter instead.
  const int32_t done = counters[kProgressInternalAnalyzedReferences];
  const int32_t found = counters[kProgressInternalListedFound];
  history_.Add(elapsed_ms, counters[kProgressInternalAnalyzedContent]);
  auto show = [this](TDashboardField field, const QString& text) {
    values_[static_cast<std::size_t>(field)]->setText(text);
  };
  show(TDashboardField::Done, QString::number(done));
  // While running, found 120 and done 95 show 25. Once the scan has stopped, or when done has
  // caught up with found, it shows 0.
  show(TDashboardField::Queued, QString::number(running && found > done ? found - done : 0));
  show(TDashboardField::PagesPerSecond, QString::number(history_.Current(), 'f', 1));
  show(TDashboardField::Elapsed, elapsed_text);
  show(TDashboardField::WriteFailures, QString::number(saves.Failed));
  // Without a journal, the bytes and error labels keep their last text and the address list is not
  // extended.
  if (journal != nullptr) {
    const TkxFetchJournalTotals totals = journal->Totals();
    show(TDashboardField::BytesReceived, QLocale().formattedDataSize(totals.BytesReceived));
    show(TDashboardField::ClientErrors, QString::number(totals.ClientErrors));
    show(TDashboardField::ServerErrors, QString::number(totals.ServerErrors));
    show(TDashboardField::NetworkErrors, QString::number(totals.NetworkErrors));
    // Since advances journal_seen_, so each update appends only entries not taken before; Start
    // sets the cursor back to 0.
    fetched_.Append(journal->Since(&journal_seen_));
  }
  // A repaint is requested on every update because the history has just gained a sample.
  chart_->update();
}

// Returns the label text as last set; it is empty after Start until the next Update.
QString TScanDashboard::Value(TDashboardField field) const {
  return values_[static_cast<std::size_t>(field)]->text();
}

}  // namespace velmora
