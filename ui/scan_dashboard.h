#pragma once

// The live part of the progress page: addresses done and queued, pages per second, the
// time so far, bytes received and errors by class, with a chart of pages per second over
// the scan and the latest addresses fetched. The window feeds it the session's counters
// and journal on every refresh (a few times a second); reading them costs the scan a few
// short locks.

#include <QGroupBox>
#include <QLabel>
#include <QTableView>
#include <QWidget>
#include <array>

#include "crawler/session/crawl_session.h"
#include "ui/fetched_addresses_model.h"
#include "ui/page_rate_history.h"

namespace velmora {

// A line of pages per second over the last samples, drawn with the palette's colours.
class TPageRateChart : public QWidget {
 public:
  explicit TPageRateChart(const TPageRateHistory& history, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {360, 120}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const TPageRateHistory& history_;
};

enum class TDashboardField : uint8_t {
  Done,
  Queued,
  PagesPerSecond,
  Elapsed,
  BytesReceived,
  ClientErrors,
  ServerErrors,
  NetworkErrors,
  WriteFailures,
};
inline constexpr int kDashboardFieldCount = 9;

class TScanDashboard : public QGroupBox {
 public:
  explicit TScanDashboard(QWidget* parent = nullptr);

  // A new scan: the chart and the address list start empty.
  void Start();
  // The counters at `elapsed_ms` since the scan began; `elapsed_text` is the time shown.
  // Once the scan has ended (`running` false) nothing is queued: the addresses that were
  // never done (files without references to resolve, a stopped scan's rest) stay undone.
  // `journal` (may be null) gives the bytes, the errors and the addresses fetched since
  // the last update; `saves` the copy's files written so far.
  void Update(const TkxFetchProgressCounters& counters, int64_t elapsed_ms, const QString& elapsed_text, bool running,
              const TkxFetchJournal* journal, const TkxSaveTally& saves);

  QString Value(TDashboardField field) const;
  const TPageRateHistory& History() const { return history_; }
  const TFetchedAddressesModel& Fetched() const { return fetched_; }

 private:
  TPageRateHistory history_;
  std::array<QLabel*, kDashboardFieldCount> values_{};
  TPageRateChart* chart_;
  TFetchedAddressesModel fetched_;
  int64_t journal_seen_ = 0;
};

}  // namespace velmora
