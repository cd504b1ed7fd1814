/*
 * Turns the project key tables into option widgets and moves values between those widgets and a
 * TProjectOptions. The constructor walks the scanner keys, the list sections, then the extra keys
 * here. It makes one widget per key (by kind in MakeScalarControl, a TListOptionBox per list) and
 * records each in controls_ with its placement and table entry. Show and Take walk controls_ in
 * that order, splitting on whether an entry holds a key or a list. ShowScalar and TakeScalar cast
 * the widget back to the type MakeScalarControl made for the same kind, so the three switches must
 * agree.
 */
#include "ui/option_bindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>
#include <array>

#include "ui/list_option_box.h"

namespace velmora {
namespace {

using Opt = TProjectOptions;

// Options outside the "Scanner" section, bound like its keys: section "Data" of the
// project file, and the tool-page options that the file does not hold.
const TProjectScannerKey kOverrideUserAgent{"OverrideUserAgent", TProjectKeyKind::Text, nullptr, nullptr,
                                            &Opt::OverrideUserAgent};
// Added like scanner keys, then marked InProjectFile false by the constructor. Show and Take still
// move their values, since both loop over every control.
const std::array kToolPageKeys{
    TProjectScannerKey{"StoreRefsCatOther", TProjectKeyKind::Flag, &Opt::StoreRefsCatOther},
    TProjectScannerKey{"StoreResponseHeadersText", TProjectKeyKind::Flag, &Opt::StoreResponseHeadersText},
    TProjectScannerKey{"TidyToolPath", TProjectKeyKind::Text, nullptr, nullptr, &Opt::TidyToolPath},
    TProjectScannerKey{"SSLToolPath", TProjectKeyKind::Text, nullptr, nullptr, &Opt::SSLToolPath},
};

// The list boxes in which typing a text that is no entry deselects the list.
constexpr std::array<std::string_view, 5> kDeselectingLists{
    "Scanner.StartPaths", "Scanner.RootAliases", "Scanner.CutoutLinksPageSessionVarsPartInternalVars",
    "Scanner.DirIndexFileNames", "Scanner.CustomRequestHeaders"};

// Upper bound of MaxConnections while MaxConnectionsLim is checked, giving the range 1 to 31;
// unchecked, the range is 0 to 100.
constexpr int kMaxConnectionsLimited = 31;

// Built from data and size because a string_view need not end in a null byte; the key's bytes are
// read as UTF-8.
QString ControlName(std::string_view key) {
  return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

// Only check boxes show the placement's caption; the other widgets get none here. Number fields
// take their range from the key's Min and Max.
QWidget* MakeScalarControl(const TProjectScannerKey& key, const TOptionPlacement& placement) {
  const QString caption = ControlName(placement.Caption);
  QWidget* control = nullptr;
  switch (key.Kind) {
    case TProjectKeyKind::Flag:
    case TProjectKeyKind::LoginFlag:
    case TProjectKeyKind::AddedFlag:
      control = new QCheckBox(caption);
      break;
    case TProjectKeyKind::Number:
    case TProjectKeyKind::MaxConnections: {
      auto* number = new QSpinBox;
      number->setRange(key.Min, key.Max);
      control = number;
      break;
    }
    case TProjectKeyKind::Text:
    case TProjectKeyKind::LoginText:
    case TProjectKeyKind::UserAgent:
      control = new QLineEdit;
      break;
    case TProjectKeyKind::Password: {
      auto* edit = new QLineEdit;
      edit->setEchoMode(QLineEdit::Password);
      control = edit;
      break;
    }
    case TProjectKeyKind::Engine:
    case TProjectKeyKind::LinkConversion: {
      auto* choice = new QComboBox;
      // Captions are added in enum order, so ShowScalar and TakeScalar use the enum value as the
      // row index; for example, the fourth engine caption is index 3.
      choice->addItems(key.Kind == TProjectKeyKind::Engine ? ScannerEngineCaptions() : LinkConversionCaptions());
      control = choice;
      break;
    }
  }
  // Scalar widgets are named by their bare key, for example "MaxConnections". List boxes are named
  // by their section, and their parts get the Box, Add and Remove suffixes.
  control->setObjectName(ControlName(key.Key));
  return control;
}

// The static casts rely on the widget having been made by MakeScalarControl for this same key.
// Each kind therefore reads the member pointer its table entry fills: Flag, Number or Text.
void ShowScalar(const TProjectScannerKey& key, QWidget* control, const Opt& options) {
  switch (key.Kind) {
    case TProjectKeyKind::Flag:
    case TProjectKeyKind::LoginFlag:
    case TProjectKeyKind::AddedFlag:
      static_cast<QCheckBox*>(control)->setChecked(options.*key.Flag);
      return;
    case TProjectKeyKind::Number:
    case TProjectKeyKind::MaxConnections:
      static_cast<QSpinBox*>(control)->setValue(options.*key.Number);
      return;
    case TProjectKeyKind::Text:
    case TProjectKeyKind::LoginText:
    case TProjectKeyKind::UserAgent:
    case TProjectKeyKind::Password:
      static_cast<QLineEdit*>(control)->setText(QString::fromStdString(options.*key.Text));
      return;
    case TProjectKeyKind::Engine:
      static_cast<QComboBox*>(control)->setCurrentIndex(static_cast<int>(options.ScannerEngine));
      return;
    case TProjectKeyKind::LinkConversion:
      static_cast<QComboBox*>(control)->setCurrentIndex(static_cast<int>(options.SaveFilesLinkConversion));
      return;
  }
}

// Reverse of ShowScalar, with the same casts; a choice box's row becomes the enum value under the
// same order rule.
void TakeScalar(const TProjectScannerKey& key, const QWidget* control, Opt& options) {
  switch (key.Kind) {
    case TProjectKeyKind::Flag:
    case TProjectKeyKind::LoginFlag:
    case TProjectKeyKind::AddedFlag:
      options.*key.Flag = static_cast<const QCheckBox*>(control)->isChecked();
      return;
    case TProjectKeyKind::Number:
    case TProjectKeyKind::MaxConnections:
      options.*key.Number = static_cast<const QSpinBox*>(control)->value();
      return;
    case TProjectKeyKind::Text:
    case TProjectKeyKind::LoginText:
    case TProjectKeyKind::UserAgent:
    case TProjectKeyKind::Password:
      options.*key.Text = static_cast<const QLineEdit*>(control)->text().toStdString();
      return;
    case TProjectKeyKind::Engine:
      options.ScannerEngine =
          static_cast<TProjectScannerEngine>(static_cast<const QComboBox*>(control)->currentIndex());
      return;
    case TProjectKeyKind::LinkConversion:
      options.SaveFilesLinkConversion =
          static_cast<TProjectLinkConversion>(static_cast<const QComboBox*>(control)->currentIndex());
      return;
  }
}

}  // namespace

QStringList ScannerEngineCaptions() {
  return {"Local disk / UNC / Local Area Network", "HTTP using built-in engine for internet and localhost (default)",
          "HTTP using system (libcurl) engine and proxy settings", "Auto detect"};
}

QStringList LinkConversionCaptions() {
  return {"Convert to relative links for browsing files offline on local disk",
          "Convert to relative links for uploading to a HTTP webserver / website", "No conversion"};
}

// Order matters: Show and Take walk controls_ in this order. back() right after AddScalar is the
// entry just pushed, which is how the tool-page keys alone get InProjectFile false.
TOptionBindings::TOptionBindings() {
  for (const TProjectScannerKey& key : ProjectScannerKeys()) AddScalar(key);
  for (const TProjectListSection& list : ProjectListSections()) AddList(list);
  AddScalar(kOverrideUserAgent);
  for (const TProjectScannerKey& key : kToolPageKeys) {
    AddScalar(key);
    controls_.back().InProjectFile = false;
  }

  // The number field's range follows "keep within the recommended range".
  auto* limit = qobject_cast<QCheckBox*>(Control("MaxConnectionsLim"));
  // Either lookup is null if the key tables lack that key; then no link is made.
  auto* connections = qobject_cast<QSpinBox*>(Control("MaxConnections"));
  if (limit != nullptr && connections != nullptr) {
    // setRange clamps the current value. With 50 shown, checking the limit makes the range 1 to 31
    // and the value 31; unchecking it does not raise the value back.
    QObject::connect(limit, &QCheckBox::toggled, connections, [connections](bool limited) {
      connections->setRange(limited ? 1 : 0, limited ? kMaxConnectionsLimited : 100);
    });
  }
}

void TOptionBindings::AddScalar(const TProjectScannerKey& key) {
  const TOptionPlacement placement = FindOptionPlacement(key.Key);
  // The placement is kept in the entry so Control can find the widget by key. A key without a
  // placement row still gets a generated one, so every key gets a widget.
  controls_.push_back(TOptionControl{placement, MakeScalarControl(key, placement), &key, nullptr, true});
}

void TOptionBindings::AddList(const TProjectListSection& list) {
  // A list deselects on typing only when its section is one of the five names in
  // kDeselectingLists, compared exactly.
  const bool deselecting =
      std::find(kDeselectingLists.begin(), kDeselectingLists.end(), list.Section) != kDeselectingLists.end();
  auto* box = new TListOptionBox(ControlName(list.Section), deselecting);
  controls_.push_back(TOptionControl{FindOptionPlacement(list.Section), box, nullptr, &list, true});
}

void TOptionBindings::Show(const TProjectOptions& options) const {
  for (const TOptionControl& bound : controls_) {
    if (bound.Key != nullptr) {
      if (bound.Key->Kind == TProjectKeyKind::MaxConnections) {
        // The check box's signal does not fire when its state stays the same.
        auto* number = static_cast<QSpinBox*>(bound.Control);
        // Setting the range before the value keeps setValue from clamping. A saved 50 with the
        // limit off would otherwise be cut to 31 if the field still held the limited range.
        number->setRange(options.MaxConnectionsLim ? 1 : 0, options.MaxConnectionsLim ? kMaxConnectionsLimited : 100);
      }
      ShowScalar(*bound.Key, bound.Control, options);
    } else {
      // The member pointer picks the option's vector of strings; SetItems replaces the entries and
      // selects the first one.
      static_cast<TListOptionBox*>(bound.Control)->SetItems(options.*bound.List->List);
    }
  }
}

void TOptionBindings::Take(TProjectOptions& options) const {
  for (const TOptionControl& bound : controls_) {
    if (bound.Key != nullptr) {
      TakeScalar(*bound.Key, bound.Control, options);
    } else {
      // The whole list is replaced by the box's entries, in their order; an empty box yields an
      // empty list.
      options.*bound.List->List = static_cast<const TListOptionBox*>(bound.Control)->Items();
    }
  }
}

// Linear search on the placement key, and the first match wins. Lists are found by their section,
// for example "Scanner.StartPaths".
QWidget* TOptionBindings::Control(std::string_view key) const {
  for (const TOptionControl& bound : controls_) {
    if (bound.Placement.Key == key) return bound.Control;
  }
  return nullptr;
}

TListOptionBox* TOptionBindings::ListBox(std::string_view section) const {
  // Null when nothing has that key or when its control is not a list box.
  return dynamic_cast<TListOptionBox*>(Control(section));
}

}  // namespace velmora
