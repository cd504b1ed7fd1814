#pragma once

// The web browsers the window can hand an address to: the desktop's default browser
// (through xdg-open), Firefox and Chromium, each offered only when its program is found
// on PATH at start-up.

#include <QString>
#include <array>

namespace velmora {

struct TExternalBrowser {
  const char* Action;  // the View menu action
  const char* Button;  // the button of the "View website" page
  const char* Caption;
  QString Program;  // empty when not found
};

// The three browsers in menu order; looked up once per process.
const std::array<TExternalBrowser, 3>& ExternalBrowsers();
// Starts `program` with `address` as its only argument (no shell).
bool OpenInBrowser(const QString& program, const QString& address);

}  // namespace velmora
