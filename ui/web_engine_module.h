#pragma once

// The Qt WebEngine browser view is a module of its own that the program loads when a
// window first makes a browser view: runs without a window (the scheduled scans) never
// map WebEngine's libraries, which cost more memory than the rest of the program. The
// module and the program come from one build, so the view crosses as a C++ object.

#include <QWidget>
#include <string>

#include "ui/web_view.h"

// The module's one export: a new engine view inside `parent`.
extern "C" Q_DECL_EXPORT velmora::TkxWebView* VelmoraMakeEngineWebView(QWidget* parent);

namespace velmora {

inline constexpr char kMakeEngineWebViewSymbol[] = "VelmoraMakeEngineWebView";

// The module file named `file_name` of the program in `program_folder` (ending in "/"):
// beside the program in a build folder, or in "../lib/velmora/" once installed. Empty
// when neither holds it; the current folder and the library search path never count.
std::string FindWebEngineModule(const std::string& program_folder, const std::string& file_name);

}  // namespace velmora
