#pragma once

// Saved pages opened the way a user opens them: headless Chromium with a fresh profile
// loads a copy of the page that carries a probe script in front, and the probe writes
// into the document every image, script, style sheet, media element or web font that
// failed to load.

#include <filesystem>
#include <string>

namespace velmora::test {

bool ChromiumAvailable();

struct PageProbe {
  int status = -1;          // of the browser process
  bool loaded = false;      // the page's load event came
  std::string failed;       // what failed to load, blank-separated; empty when nothing did
  std::string diagnostics;  // the DOM and the browser's log, for a failure message
};

// Probes `page`, a file below the saved copy `save`: from disk when `origin` is empty,
// else as served under `origin` (which serves `save`). `work` holds the browser profiles.
PageProbe ProbeSavedPage(const std::filesystem::path& page, const std::filesystem::path& save,
                         const std::string& origin, const std::filesystem::path& work);

}  // namespace velmora::test
