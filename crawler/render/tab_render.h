#pragma once

// The render of one page in a tab of its own, from the tab's opening to its closing.

#include <string>

#include "crawler/render/devtools_connection.h"
#include "crawler/render/page_renderer.h"

namespace velmora {

// Opens a tab, loads `address` with the settings' user agent and headers, scrolls to the
// end, waits for network idle and reads the links, all within the settings' page limit;
// the tab is closed whatever happened.
TkxRenderedPage RenderPageInTab(TkxDevToolsConnection& connection, const TkxRenderSettings& settings,
                                const std::string& address);

}  // namespace velmora
