#pragma once

// The "Scan progress" page: three groups of caption and value pairs, and the live
// dashboard of a running scan.

#include <QLabel>
#include <QWidget>
#include <array>

#include "ui/scan_dashboard.h"

namespace velmora {

enum class TProgressField : uint8_t {
  ScanState,
  TimeUsed,
  InternalListedFound,
  InternalListedDeduced,
  InternalAnalyzedContent,
  InternalAnalyzedReferences,
  ExternalListedFound,
};
inline constexpr int kProgressFieldCount = 7;

class TScanProgressPage : public QWidget {
 public:
  explicit TScanProgressPage(QWidget* parent = nullptr);

  void SetValue(TProgressField field, const QString& text);
  QString Value(TProgressField field) const;
  // Every value field shows `text` ("N/A" at the start of a scan).
  void SetAll(const QString& text);
  TScanDashboard* Dashboard() const { return dashboard_; }

 private:
  TScanDashboard* dashboard_;
  std::array<QLabel*, kProgressFieldCount> values_{};
};

}  // namespace velmora
