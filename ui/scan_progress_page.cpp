/*
 * Builds the scan progress page from a table of fields, grouping consecutive entries with the same
 * group title into one form, then adds the live dashboard beneath them. Value labels are stored by
 * TProgressField index, so SetValue, Value and SetAll reach them without searching.
 */
#include "ui/scan_progress_page.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace velmora {
namespace {

struct FieldInfo {
  TProgressField Field;
  const char* Group;
  const char* Caption;
  const char* Name;
};

// Entries sharing a group must be adjacent, because the constructor starts a new box whenever an
// entry's title differs from the previous one; a title that repeats after another group would
// create a second box.
constexpr std::array<FieldInfo, kProgressFieldCount> kFields{{
    {TProgressField::ScanState, "Scan data", "Scan state :", "lblScanState"},
    {TProgressField::TimeUsed, "Scan data", "Time used :", "lblScanTimeUsed"},
    {TProgressField::InternalListedFound, "Internal \"sitemap\" URLs", "Listed found :", "lblInternalListedFound"},
    {TProgressField::InternalListedDeduced, "Internal \"sitemap\" URLs",
     "Listed deduced :", "lblInternalListedDeduced"},
    {TProgressField::InternalAnalyzedContent, "Internal \"sitemap\" URLs",
     "Analyzed content :", "lblInternalAnalyzedContent"},
    {TProgressField::InternalAnalyzedReferences, "Internal \"sitemap\" URLs",
     "Analyzed references :", "lblInternalAnalyzedReferences"},
    {TProgressField::ExternalListedFound, "External URLs", "Listed found :", "lblExternalListedFound"},
}};

}  // namespace

TScanProgressPage::TScanProgressPage(QWidget* parent) : QWidget(parent) {
  setObjectName("tsScanProgress");
  auto* layout = new QVBoxLayout(this);
  QGroupBox* group = nullptr;
  for (const FieldInfo& info : kFields) {
    if (group == nullptr || group->title() != QString::fromUtf8(info.Group)) {
      group = new QGroupBox(QString::fromUtf8(info.Group));
      // The suffix is the layout's item count before the box is added, so the boxes are numbered
      // 0, 1 and 2.
      group->setObjectName(QString("gbScanProgress%1").arg(layout->count()));
      new QFormLayout(group);
      layout->addWidget(group);
    }
    auto* value = new QLabel;
    value->setObjectName(info.Name);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* caption = new QLabel(QString::fromUtf8(info.Caption));
    caption->setObjectName(QString::fromUtf8(info.Name) + "Caption");
    // The form layout was created with the group as its parent, so group->layout() returns that
    // form.
    static_cast<QFormLayout*>(group->layout())->addRow(caption, value);
    // Labels are stored by Field rather than by loop position, so the table's order need not match
    // the enum.
    values_[static_cast<size_t>(info.Field)] = value;
  }
  dashboard_ = new TScanDashboard;
  layout->addWidget(dashboard_);
  // The stretch keeps the groups and the dashboard at the top when the page is taller than its
  // content.
  layout->addStretch(1);
}

void TScanProgressPage::SetValue(TProgressField field, const QString& text) {
  values_[static_cast<size_t>(field)]->setText(text);
}

QString TScanProgressPage::Value(TProgressField field) const {
  return values_[static_cast<size_t>(field)]->text();
}

void TScanProgressPage::SetAll(const QString& text) {
  for (QLabel* value : values_) value->setText(text);
}

}  // namespace velmora
