#pragma once

// The program's application object: an exception that escapes an event handler reaches
// the error report instead of ending the program. It prepares the browser views first.

#include <QApplication>
#include <exception>
#include <functional>

namespace velmora {

class TVelmoraApplication : public QApplication {
 public:
  TVelmoraApplication(int& argc, char** argv);

  // Gets the receiver of the failed event and the exception; the event counts as not
  // handled. Without a handler the exception propagates as before.
  std::function<void(QObject* receiver, const std::exception& error)> OnException;

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace velmora
