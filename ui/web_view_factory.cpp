#include <unistd.h>

#include <QApplication>
#include <QLibrary>
#include <string_view>

#include "project/program_folders.h"
#include "ui/text_web_view.h"
#include "ui/web_engine_module.h"

namespace velmora {
namespace {

// The engine module's file name; empty in a build without Qt WebEngine.
constexpr std::string_view kEngineModuleFile = VELMORA_WEB_ENGINE_MODULE;

const std::string& EngineModule() {
  static const std::string path = kEngineModuleFile.empty()
                                      ? std::string()
                                      : FindProgramModule(ProgramFolderOfExecutable(), std::string(kEngineModuleFile));
  return path;
}

using MakeEngineView = decltype(&VelmoraMakeEngineWebView);

// Loads the module once; null, said once, when the build has it but it cannot be used.
MakeEngineView EngineViewMaker() {
  static const MakeEngineView make = []() -> MakeEngineView {
    if (kEngineModuleFile.empty()) return nullptr;
    if (EngineModule().empty()) {
      qWarning("velmora: %s is not installed with the program; pages show in the text browser",
               kEngineModuleFile.data());
      return nullptr;
    }
    // The library stays loaded until the program ends, as the views it makes need.
    QLibrary library(QString::fromStdString(EngineModule()));
    auto found = reinterpret_cast<MakeEngineView>(library.resolve(kMakeEngineWebViewSymbol));
    if (found == nullptr) {
      qWarning("velmora: %s; pages show in the text browser", qPrintable(library.errorString()));
    }
    return found;
  }();
  return make;
}

}  // namespace

TkxWebView* MakeWebView(QWidget* parent) {
  if (MakeEngineView make = EngineViewMaker()) return make(parent);
  return new TkxTextWebView(parent);
}

void PrepareWebViews() {
  // The text browser needs nothing.
  if (EngineModule().empty()) return;
  // Chromium's sandbox cannot run as root and refuses to start there (tests and screen
  // shots run as root in containers); as any other user it stays on.
  if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  // WebEngine shares the window's OpenGL context, which must be asked for before the
  // application object exists.
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

}  // namespace velmora
