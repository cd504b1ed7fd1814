// The add and remove buttons of the list options.

#include "ui/list_option_box.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

namespace velmora {
namespace {

// One case of the add rule: a label for failure messages, the typed text, the selected index (-1
// for none) and the expected enabled state.
struct AddCase {
  const char* Name;
  QString Text;
  int Selected;
  bool Enabled;
};

TEST(ListOptionBox, AddIsEnabledForATextThatIsNotTheSelectedEntry) {
  const QStringList entries{"a", "b"};
  for (const AddCase& c :
       {AddCase{"selected entry's own text", "a", 0, false}, AddCase{"another text", "c", 0, true},
        AddCase{"an entry's text with none selected", "b", -1, true}, AddCase{"empty text", "", -1, false}}) {
    // Add is refused for empty text and for text equal to the selected entry. The same text as an
    // unselected entry ("b" with nothing selected) is allowed.
    EXPECT_EQ(ListAddEnabled(c.Text, c.Selected, entries), c.Enabled) << c.Name;
  }
  // Remove needs both a selection and non-empty text.
  EXPECT_FALSE(ListRemoveEnabled("a", -1));
  EXPECT_FALSE(ListRemoveEnabled("", 0));
  EXPECT_TRUE(ListRemoveEnabled("a", 0));
}

TEST(ListOptionBox, AddAppendsTheTextAndSelectsIt) {
  TListOptionBox box("cbTest", false);
  box.SetItems({"a"});
  EXPECT_FALSE(box.AddButton()->isEnabled());
  box.Box()->setEditText("b");
  EXPECT_TRUE(box.AddButton()->isEnabled());
  // After the click "b" is both selected and the box's text, so the add rule turns the button off
  // again.
  box.AddButton()->click();
  EXPECT_EQ(box.Items(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(box.Box()->currentIndex(), 1);
  EXPECT_FALSE(box.AddButton()->isEnabled());
}

TEST(ListOptionBox, RemoveSelectsTheNextEntryAndAnEmptyListClearsTheText) {
  TListOptionBox box("cbTest", false);
  box.SetItems({"a", "b", "c"});
  box.Box()->setCurrentIndex(2);
  // Removing the last entry, index 2, moves the selection to the new last entry rather than past
  // the end.
  box.RemoveButton()->click();
  EXPECT_EQ(box.Items(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(box.Box()->currentText(), "b");  // the new last entry

  box.SetItems({"only"});
  box.RemoveButton()->click();
  EXPECT_TRUE(box.Items().empty());
  EXPECT_EQ(box.Box()->currentText(), "");
  EXPECT_FALSE(box.RemoveButton()->isEnabled());
}

TEST(ListOptionBox, TypingANewTextDeselectsOnlyInTheBoxesThatAskForIt) {
  for (bool deselecting : {true, false}) {
    TListOptionBox box("cbStartScanPaths", deselecting);
    box.SetItems({"/a/", "/b/"});
    box.Box()->lineEdit()->setFocus();
    // end(false) moves the cursor to the end without selecting the text, so the key click appends
    // "x" instead of replacing the text.
    box.Box()->lineEdit()->end(false);
    QTest::keyClicks(box.Box()->lineEdit(), "x");
    EXPECT_EQ(box.Box()->currentText(), "/a/x");
    EXPECT_EQ(box.Box()->lineEdit()->cursorPosition(), 4);
    // With deselecting on, the typed text drops the selection (index -1), the cursor stays at 4
    // and Remove turns off because nothing is selected. Otherwise entry 0 stays selected.
    EXPECT_EQ(box.Box()->currentIndex(), deselecting ? -1 : 0);
    EXPECT_EQ(box.RemoveButton()->isEnabled(), !deselecting);
  }
}

}  // namespace
}  // namespace velmora
