#include "ui/velmora_application.h"

namespace velmora {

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
