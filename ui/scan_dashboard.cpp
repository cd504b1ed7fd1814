#include "ui/scan_dashboard.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

namespace velmora {
namespace {

struct FieldInfo {
  TDashboardField Field;
  const char* Caption;
  const char* Name;
};

constexpr std::array<FieldInfo, kDashboardFieldCount> kFields{{
    {TDashboardField::Done, "Done:", "lblLiveDone"},
    {TDashboardField::Queued, "Queued:", "lblLiveQueued"},
    {TDashboardField::PagesPerSecond, "Pages per second:", "lblLivePagesPerSecond"},
    {TDashboardField::Elapsed, "Time:", "lblLiveElapsed"},
}};

constexpr int kChartMargin = 4;

}  // namespace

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
  painter.drawText(area.adjusted(4, 2, -4, -2), Qt::AlignTop | Qt::AlignLeft, QString::number(highest, 'f', 1));
  if (rates.size() < 2 || highest <= 0.0) return;
  const double first = static_cast<double>(rates.front().ElapsedMs);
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
    const int column = static_cast<int>(i);
    layout->addWidget(caption, 0, column);
    layout->addWidget(value, 1, column);
    values_[static_cast<std::size_t>(kFields[i].Field)] = value;
  }
  chart_ = new TPageRateChart(history_);
  layout->addWidget(chart_, 2, 0, 1, static_cast<int>(kFields.size()));
}

void TScanDashboard::Start() {
  history_.Clear();
  for (QLabel* value : values_) value->clear();
  chart_->update();
}

void TScanDashboard::Update(const TkxFetchProgressCounters& counters, int64_t elapsed_ms, const QString& elapsed_text,
                            bool running) {
  const int32_t done = counters[kProgressInternalAnalyzedReferences];
  const int32_t found = counters[kProgressInternalListedFound];
  history_.Add(elapsed_ms, counters[kProgressInternalAnalyzedContent]);
  values_[static_cast<std::size_t>(TDashboardField::Done)]->setText(QString::number(done));
  values_[static_cast<std::size_t>(TDashboardField::Queued)]->setText(
      QString::number(running && found > done ? found - done : 0));
  values_[static_cast<std::size_t>(TDashboardField::PagesPerSecond)]->setText(
      QString::number(history_.Current(), 'f', 1));
  values_[static_cast<std::size_t>(TDashboardField::Elapsed)]->setText(elapsed_text);
  chart_->update();
}

QString TScanDashboard::Value(TDashboardField field) const {
  return values_[static_cast<std::size_t>(field)]->text();
}

}  // namespace velmora
