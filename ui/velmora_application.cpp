#include "ui/velmora_application.h"

#include "ui/web_view.h"

namespace velmora {

// The browser views' settings must be in place before QApplication's constructor runs.
TVelmoraApplication::TVelmoraApplication(int& argc, char** argv) : QApplication((PrepareWebViews(), argc), argv) {}

bool TVelmoraApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    if (!OnException) throw;
    OnException(receiver, error);
    return false;
  }
}

}  // namespace velmora
