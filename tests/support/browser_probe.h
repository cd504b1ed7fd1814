#pragma once

// Saved pages opened the way a user opens them: headless Chromium with a fresh profile
// loads a copy of the page that runs a probe script (browser_probe.js) first; the probe
// scrolls the page to its end and reports every image, script, style sheet, media
// element, background image or web font that failed to load, the images left blank,
// the web fonts and style rules that never applied, and garbled text.

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::test {

bool ChromiumAvailable();

struct PageProbe {
  int status = -1;      // of the browser process
  bool loaded = false;  // the page's load event came and the probe finished
  // What failed to load, blank-separated; empty when nothing did. Fonts read "font:<family>".
  std::string failed;
  // Loads that Chromium refuses from disk for any copy, however complete (module scripts,
  // requests with a crossorigin attribute, SVG symbols of another file): blank-separated,
  // only for a page opened from disk. The caller decides whether their files exist.
  std::string refused;
  std::vector<std::string> unshown_images;  // images with no picture after the scroll;
                                            // "placeholder:<address>" when a lazy image kept its stand-in
  std::vector<std::string> missing_fonts;   // families named by data-probe-font that never loaded
  std::vector<std::string> missing_styles;  // data-probe-style="property: value" rules that did not apply
  std::vector<std::string> mojibake;        // text around each garbled character (at most five)
  std::string diagnostics;                  // the DOM and the browser's log, for a failure message
};

// Probes `page`, a file below the saved copy `save`: from disk when `origin` is empty,
// with the browser's name resolution cut so that nothing can come from the network; else
// as served under `origin` (which serves `save`). `work` holds the browser profiles;
// `browser_flags` are added to Chromium's command line.
PageProbe ProbeSavedPage(const std::filesystem::path& page, const std::filesystem::path& save,
                         const std::string& origin, const std::filesystem::path& work,
                         const std::vector<std::string>& browser_flags = {});

}  // namespace velmora::test
