// The About window's "Data" page and the grid it is built on.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QtGlobal>
#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tests/ui/window_fixture.h"
#include "ui/form_about.h"

namespace velmora::test {
namespace {

TEST(AboutWindow, DataPageListsTheProgramAndSavesAsAnHtmlTable) {
  WindowFixture fixture;
  TFormAbout about(fixture.Folders(), fixture.Window().Language());
  TkxStringGrid* grid = about.DataGrid();
  ASSERT_GT(grid->rowCount(), 10);
  // Cell takes the column first and the row second, as the loop below shows; row 0 holds the
  // headings.
  EXPECT_EQ(grid->Cell(0, 0), "Key");
  EXPECT_EQ(grid->Cell(1, 1), "Velmora");
  bool found_qt = false;
  bool found_log = false;
  for (int row = 1; row < grid->rowCount(); ++row) {
    // Scanning every row keeps the check independent of where the Qt and log rows sit.
    found_qt |= grid->Cell(0, row) == "Qt" && grid->Cell(1, row) == qVersion();
    found_log |= grid->Cell(1, row) == fixture.Folders().ProgramLogFile();
  }
  EXPECT_TRUE(found_qt);
  EXPECT_TRUE(found_log);

  TempDir out;
  // Editing an item directly marks the grid as modified.
  grid->item(1, 1)->setText("Velmora (edited)");
  EXPECT_TRUE(grid->Modified());
  ASSERT_TRUE(about.CollectDataInto(out.path().string()));
  EXPECT_TRUE(grid->Modified());  // collecting for support does not count as saving
  const std::string page = out.Read("data.html");
  // rfind at position 0 checks that the page begins with the doctype.
  EXPECT_EQ(page.rfind("<!DOCTYPE HTML PUBLIC", 0), 0u);
  // The title is the file name without its last extension: data.html gives data, and
  // report.data.html below gives report.data.
  EXPECT_NE(page.find("<title>data</title>"), std::string::npos);
  EXPECT_NE(page.find("        <th align=\"left\">Key</th>\r\n        <th align=\"left\">Value</th>"),
            std::string::npos);
  EXPECT_NE(page.find("<td align=\"left\">Velmora (edited)</td>"), std::string::npos);

  ASSERT_TRUE(about.SaveDataTo((out.path() / "report.data.html").string()));
  // Unlike collecting, saving through SaveDataTo clears the modified mark.
  EXPECT_FALSE(grid->Modified());
  EXPECT_NE(out.Read("report.data.html").find("<title>report.data</title>"), std::string::npos);

  QString shown;
  // The failed save shows a message box; this answers it with OK and keeps its text, so the check
  // below can see that it names the path.
  AnswerNextMessageBox("OK", &shown);
  EXPECT_FALSE(about.SaveDataTo((out.path() / "missing/folder/x.html").string()));
  EXPECT_TRUE(shown.contains("missing/folder/x.html"));
}

TEST(StringGrid, TakesAPendingEditAndCopiesThroughTheBinaryForm) {
  TkxStringGrid source;
  source.SetSize(3, 2);
  source.SetFixed(1, 0);
  source.SetCell(0, 0, "Key");
  source.SetCell(1, 0, "Value");
  source.SetCell(0, 1, "a");
  source.SetCell(1, 1, "");
  // A CR LF inside a cell must survive the copy to the other grid.
  source.SetCell(1, 2, "line\r\nbreak");
  EXPECT_FALSE(source.Modified());
  source.show();

  // An edit still open in the cell editor is part of what is written.
  source.setCurrentCell(1, 1);
  source.editItem(source.item(1, 1));
  auto* editor = source.findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText("typed");
  // Content takes the text still open in the editor, before the cell is committed.
  EXPECT_EQ(source.Content().Cell(1, 1), "typed");

  TkxStringGrid target;
  target.SaveFixedCells = true;
  source.SaveFixedCells = true;
  // SaveFixedCells is set on both grids so that the fixed heading row is copied along with the
  // rest.
  target.Assign(source);
  EXPECT_EQ(target.Content().Cells, source.Content().Cells);
  EXPECT_EQ(target.FixedRows(), 1);
  // The copy starts out unmodified; only cells in the fixed row are read-only, and adding a row
  // marks the grid as modified.
  EXPECT_FALSE(target.Modified());
  EXPECT_FALSE(target.item(0, 0)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(target.item(1, 1)->flags() & Qt::ItemIsEditable);
  target.AddRow();
  EXPECT_TRUE(target.Modified());
}

}  // namespace
}  // namespace velmora::test
