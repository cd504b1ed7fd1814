// Renders the main window on the offscreen platform: the start page (empty, refusing an
// empty address, filled in), a copy made from it with its outcome, the window with the
// example project loaded, every option page in easy and advanced mode, the progress page
// and the data views after a scan of the example site and after a rescan (filtered by
// change), a question box, the error box, the About window and the update check, in the
// light theme and the start page and the outcome in a dark one, as PNG files in the
// folder given as the first argument.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "tests/support/nginx_server.h"
#include "tests/support/script_server.h"
#include "tests/ui/window_fixture.h"
#include "ui/form_about.h"
#include "ui/form_check_updates.h"
#include "ui/velmora_application.h"

namespace {

void Save(QWidget* widget, const QString& folder, const QString& name) {
  QApplication::processEvents();
  const QString path = folder + "/" + name + ".png";
  if (!widget->grab().save(path)) std::cerr << "could not write " << path.toStdString() << "\n";
  std::cout << path.toStdString() << "\n";
}

// A browser view paints a loaded page a little after the load ends: waits until the page
// is loaded and the view shows more than one colour.
void WaitForPage(velmora::TkxWebView* view) {
  velmora::test::WaitUntil(
      [view] {
        if (view->Loading()) return false;
        const QImage image = view->grab().toImage();
        for (int y = 0; y < image.height(); y += 4) {
          for (int x = 0; x < image.width(); x += 4) {
            if (image.pixel(x, y) != image.pixel(0, 0)) return true;
          }
        }
        return false;
      },
      std::chrono::seconds(20));
}

QString FileName(QString caption) {
  return caption.toLower().replace(' ', '-').remove('"');
}

// The data views after the scan: the sitemap as a tree, the flat list with a filter, the
// core data and the links of a page, and the saved copy inside the window.
void SaveDataViews(velmora::TFormFront& window, const QString& folder) {
  velmora::TDataViewsPage* views = window.DataViews();
  window.MainTabs()->setCurrentWidget(views);
  auto* sitemap = qobject_cast<QTreeView*>(views->View(false));
  sitemap->expandAll();
  velmora::TUriTreeModel* model = views->Model(false);
  const QModelIndex root = model->index(0, 0);
  QModelIndex page;
  for (int row = 0; row < model->rowCount(root) && !page.isValid(); ++row) {
    if (model->index(row, 0, root).data().toString() == "index.html") page = model->index(row, 0, root);
  }
  sitemap->setCurrentIndex(page.isValid() ? page : root);
  Save(&window, folder, "data-sitemap-tree");
  views->DetailTabs()->setCurrentIndex(1);
  Save(&window, folder, "data-page-links");
  views->DetailTabs()->setCurrentIndex(0);
  views->FilterField()->setText(".html");
  window.Action("ALI_View_SideItemsFilter")->trigger();
  Save(&window, folder, "data-list-filtered");
  window.MainTabs()->setCurrentWidget(window.WebsiteView());
  WaitForPage(window.WebsiteView()->View());
  Save(&window, folder, "website-view");
}

// The data views after a rescan of `site` in which a page changed and another is gone,
// filtered by change.
void SaveChanges(velmora::TFormFront& window, const std::filesystem::path& site, const QString& folder) {
  const std::filesystem::path changed = site / "products/lantern.html";
  std::ofstream(changed, std::ios::app) << "<p>Now in green.</p>\n";
  std::filesystem::last_write_time(changed, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
  std::filesystem::remove(site / "about/contact.html");
  window.btnScanStartClick();
  velmora::test::WaitUntil([&window] { return !window.Scan().ScanRunning(); }, std::chrono::seconds(60));
  velmora::TDataViewsPage* views = window.DataViews();
  window.MainTabs()->setCurrentWidget(views);
  if (window.Action("ALI_View_SideItemsFilter")->isChecked()) window.Action("ALI_View_SideItemsFilter")->trigger();
  views->ChangeFilterBox()->setCurrentIndex(static_cast<int>(velmora::TChangeFilter::AnyChange));
  Save(&window, folder, "data-list-changes");
}

// A copy of the example site made from the start page, which ends with its outcome.
void SaveStartPage(velmora::TFormFront& window, const std::filesystem::path& scratch, const QString& folder,
                   const QString& theme) {
  velmora::TStartPage* page = window.StartPage();
  if (window.Modified()) velmora::test::AnswerNextMessageBox("Discard");
  window.NewProject();
  Save(&window, folder, theme + "start-page");
  QTest::keyClick(page->AddressField(), Qt::Key_Return);
  Save(&window, folder, theme + "start-page-refused");
  velmora::test::NginxServer server(std::filesystem::path(VELMORA_SOURCE_DIR) / "resources/examples/site");
  QTest::keyClicks(page->AddressField(), QString::fromStdString(server.base_url()));
  Save(&window, folder, theme + "start-page-filled");
  page->DestinationField()->setText(QString::fromStdString((scratch / (theme + "harbour").toStdString()).string()));
  QTest::keyClick(page->AddressField(), Qt::Key_Return);
  velmora::test::WaitUntil([&window] { return !window.Scan().ScanRunning(); }, std::chrono::seconds(60));
  Save(&window, folder, theme + "scan-outcome");
}

// Fusion with the colours of a dark desktop theme.
void UseDarkTheme() {
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(45, 45, 48));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  dark.setColor(QPalette::Base, QColor(30, 30, 32));
  dark.setColor(QPalette::AlternateBase, QColor(50, 50, 54));
  dark.setColor(QPalette::Text, QColor(230, 230, 230));
  dark.setColor(QPalette::Button, QColor(55, 55, 60));
  dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
  dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
  dark.setColor(QPalette::HighlightedText, Qt::white);
  dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    dark.setColor(QPalette::Disabled, role, QColor(120, 120, 120));
  }
  QApplication::setPalette(dark);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  velmora::TVelmoraApplication application(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : "build/screenshots";
  QDir().mkpath(folder);

  velmora::test::WindowFixture fixture;
  velmora::TFormFront& window = fixture.Window();
  window.resize(1100, 760);
  window.show();
  // Saves the next message box and closes it with its last (cancelling) button, or the
  // one named `button`.
  const auto save_next_box = [folder](const QString& name, const QString& button = {}) {
    QTimer::singleShot(200, [folder, name, button] {
      if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        Save(shown, folder, name);
        for (QAbstractButton* candidate : shown->buttons()) {
          if (!button.isEmpty() && candidate->text().remove('&') == button) {
            candidate->click();
            return;
          }
        }
        shown->reject();
      }
    });
  };
  SaveStartPage(window, fixture.Dir().path(), folder, "");
  // A copy of the example project, so the scan's lock file stays out of the source tree.
  const std::filesystem::path project = fixture.Dir().path() / "harbour-lights.ini";
  std::filesystem::copy_file(std::filesystem::path(VELMORA_SOURCE_DIR) / "resources/examples/harbour-lights.ini",
                             project);
  // The copy's results are not kept: "Save changes?" is answered "Discard".
  save_next_box("save-changes-box", "Discard");
  window.OpenProjectFile(project.string());
  Save(&window, folder, "main-window");

  QTabWidget* tabs = window.OptionTabs();
  for (bool easy : {true, false}) {
    window.Action("ALI_View_ToggleConfEasy")->setChecked(easy);
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabVisible(i)) continue;
      tabs->setCurrentIndex(i);
      Save(&window, folder, QString(easy ? "easy-" : "advanced-") + FileName(tabs->tabText(i)));
    }
  }

  // A scan of the example site, served by nginx on loopback, and a rescan after a page
  // changed and another was removed.
  {
    const std::filesystem::path site = fixture.Dir().path() / "site";
    std::filesystem::copy(std::filesystem::path(VELMORA_SOURCE_DIR) / "resources/examples/site", site,
                          std::filesystem::copy_options::recursive);
    velmora::test::NginxServer server(site);
    static_cast<QLineEdit*>(window.Bindings().Control("RootPath"))->setText(QString::fromStdString(server.base_url()));
    const std::filesystem::path copy = fixture.Dir().path() / "copy";
    std::filesystem::create_directories(copy);
    static_cast<QLineEdit*>(window.Bindings().Control("SaveFilesPath"))
        ->setText(QString::fromStdString(copy.string() + "/"));
    velmora::test::AnswerNextMessageBox("Yes");
    window.btnScanStartClick();
    velmora::test::WaitUntil([&window] { return !window.Scan().ScanRunning(); }, std::chrono::seconds(60));
    window.MainTabs()->setCurrentIndex(0);
    window.OptionTabs()->setCurrentWidget(window.ProgressPage());
    Save(&window, folder, "scan-progress-after-scan");
    SaveDataViews(window, folder);
    SaveChanges(window, site, folder);
  }

  // The message boxes: the replace question of "Save as" and the error report.
  save_next_box("question-box");
  const std::filesystem::path other = fixture.Dir().Write("other.ini", "[Misc]\n");
  window.SaveProjectTo(other.string());
  save_next_box("error-box");
  window.ReportException(&window, std::runtime_error("the saved file /home/user/site/index.html could not be written"));

  // The About window's pages, and the update check over a history page served on loopback.
  {
    velmora::TFormAbout about(fixture.Folders(), window.Language(), &window);
    about.show();
    for (int i = 0; i < about.Pages()->count(); ++i) {
      about.Pages()->setCurrentIndex(i);
      Save(&about, folder, "about-" + FileName(about.Pages()->tabText(i)));
    }
  }
  {
    velmora::test::ScriptServer site([](const velmora::test::ScriptRequest&) {
      velmora::test::ScriptResponse page;
      page.headers = {{"Content-Type", "text/html; charset=utf-8"}};
      page.body =
          "<h1>Velmora version history</h1><h2>2.3.9</h2><ul><li>Online validation of pages</li>"
          "<li>About window with program data</li></ul><h2>2.3.8</h2><ul><li>Faster data files</li></ul>";
      return page;
    });
    window.Program().CheckUpdatesAddress = site.base_url();
    window.Program().BrowserFirefoxPath = "/usr/bin/firefox";
    velmora::TkxFormCheckUpdates updates(window.Program(), window.Language(), &window);
    updates.show();
    velmora::test::WaitUntil([&updates] { return !updates.Loading(); }, std::chrono::seconds(10));
    WaitForPage(updates.View());
    Save(&updates, folder, "check-updates");
    updates.close();
  }

  UseDarkTheme();
  SaveStartPage(window, fixture.Dir().path(), folder, "dark-");
  return 0;
}
