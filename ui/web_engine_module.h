#pragma once

// The Qt WebEngine browser view is a module of its own that the program loads when a
// window first makes a browser view: runs without a window (the scheduled scans) never
// map WebEngine's libraries, which cost more memory than the rest of the program. The
// module and the program come from one build, so the view crosses as a C++ object.

#include <QWidget>

#include "ui/web_view.h"

// The module's one export: a new engine view inside `parent`.
extern "C" Q_DECL_EXPORT velmora::TkxWebView* VelmoraMakeEngineWebView(QWidget* parent);

namespace velmora {

inline constexpr char kMakeEngineWebViewSymbol[] = "VelmoraMakeEngineWebView";

}  // namespace velmora
