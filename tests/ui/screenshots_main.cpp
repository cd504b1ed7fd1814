// Renders the main window on the offscreen platform: the window with the example
// project loaded, every option page in easy and advanced mode, and a question box, as
// PNG files in the folder given as the first argument.

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <iostream>

#include "tests/ui/window_fixture.h"

namespace {

void Save(QWidget* widget, const QString& folder, const QString& name) {
  QApplication::processEvents();
  const QString path = folder + "/" + name + ".png";
  if (!widget->grab().save(path)) std::cerr << "could not write " << path.toStdString() << "\n";
  std::cout << path.toStdString() << "\n";
}

QString FileName(QString caption) { return caption.toLower().replace(' ', '-').remove('"'); }

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : "build/screenshots";
  QDir().mkpath(folder);

  velmora::test::WindowFixture fixture;
  velmora::TFormFront& window = fixture.Window();
  window.resize(1100, 760);
  window.show();
  window.OpenProjectFile(std::string(VELMORA_SOURCE_DIR) + "/resources/examples/harbour-lights.ini");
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

  QMessageBox* shown = nullptr;
  QTimer::singleShot(200, [&shown, folder] {
    shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (shown != nullptr) {
      Save(shown, folder, "question-box");
      shown->reject();
    }
  });
  const std::filesystem::path other = fixture.Dir().Write("other.ini", "[Misc]\n");
  window.SaveProjectTo(other.string());
  return 0;
}
