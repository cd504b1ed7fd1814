// The "View website" page over saved copies on disk, with whichever browser view the
// build has.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <chrono>
#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tests/ui/window_fixture.h"
#include "ui/website_view_page.h"

#ifdef VELMORA_WEB_ENGINE
#include <QWebEnginePage>
#include <QWebEngineView>
#else
#include <QTextBlock>
#include <QTextBrowser>
#endif

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

QString FileAddress(const std::filesystem::path& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString();
}

// Follows the link to `href` on the shown page as a click on it does.
void ClickLink(TkxWebView* view, const QString& href) {
#ifdef VELMORA_WEB_ENGINE
  view->findChild<QWebEngineView*>()->page()->runJavaScript(
      QString("document.querySelector('a[href=\"%1\"]').click()").arg(href));
#else
  auto* browser = view->findChild<QTextBrowser*>();
  for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
      if (fragment.fragment().charFormat().anchorHref() != href) continue;
      QTextCursor inside(browser->document());
      inside.setPosition(fragment.fragment().position() + 1);
      QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->cursorRect(inside).center());
      return;
    }
  }
  ADD_FAILURE() << "no link to " << href.toStdString();
#endif
}

class WebsiteView : public testing::Test {
 protected:
  WebsiteView() {
    page_.resize(900, 600);
    page_.show();
    page_.StatusText = [this](const QString& text) { status_ = text; };
  }
  // Waits for the view's load, and for `entries` addresses in the list.
  bool Loaded(int entries = 1) {
    return WaitUntil([&] { return !page_.View()->Loading() && page_.AddressBox()->count() == entries; }, 30s);
  }

  TempDir dir_;
  TWebsiteViewPage page_;
  QString status_;
};

TEST_F(WebsiteView, ShowsTheCopysIndexAndListsThePagesVisitedThroughItsLinks) {
  const std::filesystem::path copy = dir_.path() / "copy";
  std::filesystem::copy(std::filesystem::path(VELMORA_SOURCE_DIR) / "resources/examples/site", copy,
                        std::filesystem::copy_options::recursive);
#ifdef VELMORA_WEB_ENGINE
  // The page's view came from the engine module, loaded as the program loads it.
  ASSERT_NE(page_.View()->findChild<QWebEngineView*>(), nullptr);
#endif
  page_.Activate(copy.string() + "/");
  ASSERT_TRUE(Loaded());
  EXPECT_EQ(page_.View()->Title(), "Harbour Lights Lamp Shop");
  EXPECT_EQ(page_.AddressBox()->currentText(), FileAddress(copy / "index.html"));
  EXPECT_EQ(status_, "Done");

  ClickLink(page_.View(), "about/contact.html");
  ASSERT_TRUE(Loaded(2)) << page_.AddressBox()->count();
  EXPECT_EQ(page_.View()->Title(), "Contact - Harbour Lights");
  EXPECT_EQ(page_.AddressBox()->currentText(), FileAddress(copy / "about/contact.html"));

  // Choosing the first address again goes back to it without listing it twice.
  page_.AddressBox()->setCurrentIndex(0);
  page_.findChild<QPushButton*>("btnViewWebsiteGo")->click();
  ASSERT_TRUE(Loaded(2));
  EXPECT_EQ(page_.View()->Title(), "Harbour Lights Lamp Shop");
  EXPECT_EQ(page_.AddressBox()->currentIndex(), 0);

  // Coming back to the page starts a new list.
  page_.Activate(copy.string());
  ASSERT_TRUE(Loaded(1));
  EXPECT_EQ(page_.AddressBox()->currentText(), FileAddress(copy / "index.html"));
}

TEST_F(WebsiteView, ListsAFolderWithoutIndexAndReportsAMissingPage) {
  dir_.Write("copy/notes.txt", "notes");
  const std::filesystem::path copy = dir_.path() / "copy";
  page_.Activate(copy.string());
  ASSERT_TRUE(Loaded());
  EXPECT_TRUE(page_.View()->Title().contains(QString::fromStdString(copy.string())))
      << page_.View()->Title().toStdString();
  EXPECT_EQ(page_.AddressBox()->currentText(), FileAddress(copy) + "/");

  page_.AddressBox()->setEditText(QString::fromStdString((copy / "missing.html").string()));
  page_.findChild<QPushButton*>("btnViewWebsiteGo")->click();
  ASSERT_TRUE(Loaded(2));
  EXPECT_EQ(status_, "The page could not be loaded");
  EXPECT_EQ(page_.AddressBox()->currentText(), FileAddress(copy / "missing.html"));

  // An empty address clears the view and lists nothing.
  page_.Navigate("");
  ASSERT_TRUE(Loaded(2));
  EXPECT_EQ(page_.View()->Address(), QUrl("about:blank"));
}

}  // namespace
}  // namespace velmora::test
