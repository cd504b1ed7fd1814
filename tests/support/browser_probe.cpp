#include "tests/support/browser_probe.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

extern char** environ;

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Collects every element whose resource failed to load (an SVG element by its href as
// written), and, once the fonts in use have settled, every web font that failed; then
// marks the document.
constexpr std::string_view kProbe =
    "<script>var velmoraFailed=[];window.addEventListener('error',function(e){var t=e.target;"
    "if(t&&t!==window){velmoraFailed.push(t.src||(t.href&&(t.href.baseVal||t.href))||t.data||t.tagName);}},true);"
    "window.addEventListener('load',function(){document.fonts.ready.then(function(){"
    "document.fonts.forEach(function(f){if(f.status==='error'){velmoraFailed.push('font:'+f.family);}});"
    "var d=document.documentElement;d.setAttribute('data-failed',velmoraFailed.join(' '));"
    "d.setAttribute('data-loaded','yes');});});</script>";

struct BrowserRun {
  int status = -1;
  std::string dom;
  std::string log;
};

BrowserRun OpenInChromium(const std::string& url, const fs::path& work) {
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
                                   "--virtual-time-budget=5000",
                                   "--dump-dom",
                                   url};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  BrowserRun result;
  pid_t pid = -1;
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

// The value of `attribute` on the document element of a dumped DOM.
std::string RootAttribute(const std::string& dom, const std::string& attribute) {
  const std::string key = attribute + "=\"";
  const std::size_t at = dom.find(key);
  if (at == std::string::npos) return {};
  const std::size_t start = at + key.size();
  return dom.substr(start, dom.find('"', start) - start);
}

}  // namespace

bool ChromiumAvailable() {
  return std::system("command -v chromium >/dev/null 2>&1") == 0;
}

PageProbe ProbeSavedPage(const fs::path& page, const fs::path& save, const std::string& origin, const fs::path& work) {
  // A probe copy beside the page resolves every relative reference as the page does.
  const fs::path probe = page.parent_path() / ("zz-probe-" + page.filename().string());
  std::ofstream(probe, std::ios::binary) << kProbe << ReadFile(page);
  const std::string url =
      origin.empty() ? "file://" + probe.string() : origin + fs::relative(probe, save).generic_string();
  const BrowserRun run = OpenInChromium(url, work);
  fs::remove(probe);
  PageProbe result;
  result.status = run.status;
  result.loaded = RootAttribute(run.dom, "data-loaded") == "yes";
  result.failed = RootAttribute(run.dom, "data-failed");
  result.diagnostics = url + "\n" + run.dom + "\n" + run.log;
  return result;
}

}  // namespace velmora::test
