#pragma once

// The About window: the program's name, version and rights, and the "Data" page, a
// Key/Value table of the facts support asks for that "Save..." writes as an HTML page.

#include <QDialog>
#include <QTabWidget>
#include <string>

#include "project/program_folders.h"
#include "ui/string_grid.h"
#include "ui/window_texts.h"

namespace velmora {

class TkxlgLanguageController;

class TFormAbout : public QDialog {
 public:
  TFormAbout(const TkxProgramFolders& folders, TkxlgLanguageController& language, QWidget* parent = nullptr);

  TkxStringGrid* DataGrid() const { return grid_; }
  QTabWidget* Pages() const { return pages_; }
  // What "Save..." and "Collect data for support..." do once the user chose the file or
  // folder; false (and an error box) when the file could not be written.
  bool SaveDataTo(const std::string& file_name);
  bool CollectDataInto(const std::string& folder);

 private:
  QWidget* BuildAboutPage();
  QWidget* BuildDataPage(const TkxProgramFolders& folders);
  bool Written(bool ok, const std::string& file_name);

  TkxlgLanguageController& language_;
  TWindowTexts texts_;
  QTabWidget* pages_ = nullptr;
  TkxStringGrid* grid_ = nullptr;
};

}  // namespace velmora
