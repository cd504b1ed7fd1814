/*
 * Loads a saved page in headless Chromium with a probe script placed in front of it, then reads
 * the results the script leaves as attributes on the document element. ProbeSavedPage writes a
 * prefixed copy of the page and the script beside it and builds a file or origin address. It runs
 * the browser through OpenInChromium, deletes both files, and parses the dumped DOM with
 * RootAttribute and Lines. Each browser run uses its own numbered profile, DOM file and log file
 * under the work directory.
 */
#include "tests/support/browser_probe.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// A missing file, as left by a failed spawn, reads as empty text.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// In front of the page; it loads the probe from a file beside it, so that the page's own
// character set declaration stays within the first bytes, where browsers look for it.
constexpr std::string_view kProbeTag = "<script src=\"zz-velmora-probe.js\"></script>";

// status stays -1 when the spawn fails or the browser does not exit normally.
struct BrowserRun {
  int status = -1;
  std::string dom;
  std::string log;
};

BrowserRun OpenInChromium(const std::string& url, const fs::path& work, const std::vector<std::string>& flags) {
  // The static counter gives each call in a process fresh profile, dom and log paths.
  static int run = 0;
  const fs::path profile = work / ("profile" + std::to_string(run));
  const fs::path out = work / ("dom" + std::to_string(run));
  const fs::path err = work / ("log" + std::to_string(run++));
  fs::create_directories(profile);
  const std::string user_data = "--user-data-dir=" + profile.string();
  std::vector<std::string> args = {"chromium",
                                   "--headless",
                                   "--no-sandbox",
                                   "--disable-gpu",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--no-first-run",
                                   user_data,
                                   "--virtual-time-budget=8000",
                                   "--dump-dom"};
  args.insert(args.end(), flags.begin(), flags.end());
  args.push_back(url);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The browser's stdout, where --dump-dom writes the DOM, goes to the dom file, and its stderr
  // goes to the log file.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  BrowserRun result;
  pid_t pid = -1;
  // posix_spawnp searches PATH for chromium; if it fails, the output files may never be written
  // and both reads yield empty strings.
  if (posix_spawnp(&pid, "chromium", &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  result.dom = ReadFile(out);
  result.log = ReadFile(err);
  return result;
}

// The value of `attribute` on the document element of a dumped DOM, its entities decoded.
std::string RootAttribute(const std::string& dom, const std::string& attribute) {
  const std::string key = " " + attribute + "=\"";
  const std::size_t at = dom.find(key);
  if (at == std::string::npos) return {};
  const std::size_t start = at + key.size();
  // The value ends at the next double quote, or runs to the end when there is none; only the first
  // match in the whole dump is used.
  const std::string raw = dom.substr(start, dom.find('"', start) - start);
  std::string value;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    bool decoded = false;
    if (raw[i] == '&') {
      // Only these five entities are decoded, and any other & is copied unchanged; for example,
      // a&amp;b becomes a&b.
      for (const auto& [entity, text] : {std::pair{"&amp;", "&"}, std::pair{"&quot;", "\""}, std::pair{"&lt;", "<"},
                                         std::pair{"&gt;", ">"}, std::pair{"&nbsp;", "\u00a0"}}) {
        if (raw.compare(i, std::strlen(entity), entity) == 0) {
          value += text;
          // The minus one is needed because the loop's ++i then steps past the entity's last
          // character.
          i += std::strlen(entity) - 1;
          decoded = true;
          break;
        }
      }
    }
    if (!decoded) value += raw[i];
  }
  return value;
}

// Blank lines are dropped, so an empty or absent attribute yields no entries.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// `path` as the path of an address: saved names may hold "?", "#" or "%" (a page saved
// as "index.html?page=2.html"), which would otherwise start a query or a fragment.
std::string PathInAddress(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const unsigned char c : path) {
    // Letters, digits and these marks pass through; any other byte, such as ?, # or %, becomes %XX
    // in uppercase hex, so ? becomes %3F.
    if (std::isalnum(c) || std::strchr("/-._~!$&'()*+,;=:@", c) != nullptr) {
      encoded += static_cast<char>(c);
    } else {
      encoded += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return encoded;
}

}  // namespace

// The shell exits nonzero when chromium is not found on PATH.
bool ChromiumAvailable() {
  return std::system("command -v chromium >/dev/null 2>&1") == 0;
}

PageProbe ProbeSavedPage(const fs::path& page, const fs::path& save, const std::string& origin, const fs::path& work,
                         const std::vector<std::string>& browser_flags) {
  // A probe copy beside the page resolves every relative reference as the page does.
  const fs::path probe = page.parent_path() / ("zz-probe-" + page.filename().string());
  // This name matches the src in kProbeTag, so the tag in the probe copy loads this script.
  const fs::path script = page.parent_path() / "zz-velmora-probe.js";
  fs::copy_file(VELMORA_BROWSER_PROBE_SCRIPT, script, fs::copy_options::overwrite_existing);
  std::ofstream(probe, std::ios::binary) << kProbeTag << ReadFile(page);
  // With no origin the copy opens from disk; otherwise its path relative to save is joined to
  // origin with no separator added.
  const std::string url = origin.empty() ? "file://" + PathInAddress(probe.string())
                                         : origin + PathInAddress(fs::relative(probe, save).generic_string());
  std::vector<std::string> flags = browser_flags;
  // When the page opens from disk, every host name maps to NOTFOUND, so the page cannot reach the
  // network.
  if (origin.empty()) flags.push_back("--host-resolver-rules=MAP * ~NOTFOUND");
  const BrowserRun run = OpenInChromium(url, work, flags);
  // Both files are removed before the dump is parsed, even if the browser run failed.
  fs::remove(probe);
  fs::remove(script);
  PageProbe result;
  result.status = run.status;
  // loaded is true only for the exact value yes.
  result.loaded = RootAttribute(run.dom, "data-probe-loaded") == "yes";
  result.failed = RootAttribute(run.dom, "data-probe-failed");
  result.refused = RootAttribute(run.dom, "data-probe-refused");
  result.unshown_images = Lines(RootAttribute(run.dom, "data-probe-unshown"));
  result.missing_fonts = Lines(RootAttribute(run.dom, "data-probe-fonts-missing"));
  result.missing_styles = Lines(RootAttribute(run.dom, "data-probe-styles-missing"));
  result.mojibake = Lines(RootAttribute(run.dom, "data-probe-mojibake"));
  // Bundles the address, the dumped DOM and the browser log into one text for failure messages.
  result.diagnostics = url + "\n" + run.dom + "\n" + run.log;
  return result;
}

}  // namespace velmora::test
