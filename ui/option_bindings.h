#pragma once

// The option controls of the main window, made from the project file's key tables: one
// control per "Scanner" key (check box, number field, text field, password field or
// choice box by the key's kind), one list box per list section, and the same for the few
// tool-page options outside the "Scanner" section. A key added to the project file's
// table gets its control here without further edits.

#include <QString>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "project/project_file_format.h"
#include "project/project_options.h"
#include "ui/option_layout.h"

namespace velmora {

class TListOptionBox;

struct TOptionControl {
  TOptionPlacement Placement;
  QWidget* Control = nullptr;                 // the check box, field, choice box or list box
  const TProjectScannerKey* Key = nullptr;    // a scalar option, or
  const TProjectListSection* List = nullptr;  // a list option
  bool InProjectFile = true;                  // false for the tool-page options outside the file
};

class TOptionBindings {
 public:
  // Creates every control (unparented; the pages take them over).
  TOptionBindings();

  // Options to controls, in table order (MaxConnectionsLim sets the number range of
  // MaxConnections before that value is shown).
  void Show(const TProjectOptions& options) const;
  // Controls to options.
  void Take(TProjectOptions& options) const;

  const std::vector<TOptionControl>& Controls() const { return controls_; }
  // The control of a key or list section; null when there is none.
  QWidget* Control(std::string_view key) const;
  TListOptionBox* ListBox(std::string_view section) const;

 private:
  void AddScalar(const TProjectScannerKey& key);
  void AddList(const TProjectListSection& list);

  std::vector<TOptionControl> controls_;
};

// The caption of a choice of the two choice boxes, in the order of their enums.
QStringList ScannerEngineCaptions();
QStringList LinkConversionCaptions();

}  // namespace velmora
