// The velmora executable end to end: headless scans of sites on loopback (nginx, and a
// scripted slow server), the files they leave, resume, the time limit and the exit status.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ini_file.h"
#include "project/project_file_format.h"
#include "project/project_options.h"
#include "tests/project/cli_sandbox.h"
#include "tests/support/browser_probe.h"
#include "tests/support/nginx_server.h"
#include "tests/support/script_server.h"

namespace velmora {
namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ExampleSite() {
  return std::string(VELMORA_SOURCE_DIR) + "/resources/examples/site";
}

const char* kExampleRedirect = "location = /old-catalogue.html { return 301 /products/; }\n";

TEST(CliScan, ScanSaveExitWritesProjectAndFiveDataFilesThatReopenAlike) {
  test::NginxServer nginx(ExampleSite(), kExampleRedirect);
  Sandbox box;
  const std::string project = box.WriteProject("shop.ini", nginx.base_url());
  const RunResult run = box.Run({"-scan", "-save", "-exit", "-hide", ":shop.ini"});
  ASSERT_EQ(run.status, 0) << run.err;

  IniFile ini;
  ASSERT_TRUE(ini.LoadFromFile(project));
  EXPECT_EQ(ini.ReadString("Scanner", "RootPath", ""), nginx.base_url());
  EXPECT_EQ(fs::status(project).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  for (const char* name : kFiveDataFiles) EXPECT_TRUE(fs::exists(box.Path("shop") / name)) << name;

  const SavedData first = ReadDataFiles(project);
  EXPECT_EQ(first.internal.at(""), 200);
  EXPECT_EQ(first.internal.at("products/lantern.html"), 200);
  EXPECT_EQ(first.internal.at("css/site.css"), 200);
  EXPECT_EQ(first.internal.at("old-catalogue.html"), 301);
  EXPECT_EQ(first.internal.at("discontinued.html"), 404);

  // Open and save again, without a scan: the same records come back.
  const RunResult again = box.Run({"-save", "-hide", ":shop.ini"});
  ASSERT_EQ(again.status, 0) << again.err;
  const SavedData second = ReadDataFiles(project);
  EXPECT_EQ(second.internal, first.internal);
  EXPECT_EQ(second.external, first.external);
}

// A site of today (web fonts, modern images, srcset, picture, SVG sprites, media, icons,
// versioned files) copied by a project that sets nothing but its root and save folder:
// every file a page uses is saved, and the saved pages open in a browser without a failed
// load, from disk and, for the upload copy, from a web server.
TEST(CliScan, NewProjectDefaultsCopyAModernSiteCompletely) {
  test::NginxServer nginx(std::string(VELMORA_SOURCE_DIR) + "/tests/fixtures/project/modern-site");
  for (const char* conversion : {"disk", "http"}) {
    SCOPED_TRACE(conversion);
    Sandbox box;
    TProjectOptions options;  // a new project: every list and option at its default
    options.RootPath = nginx.base_url();
    fs::create_directories(box.Path("copy"));
    options.SaveFilesPath = box.Path("copy").string() + "/";
    options.MaxConnections = 2;
    options.ConnectTryWait = 0;
    options.SaveFilesLinkConversion = *LinkConversionFromText(conversion);
    IniFile ini;
    WriteProjectIni(options, {}, ini);
    ASSERT_TRUE(ini.SaveToFile(box.Path("modern.ini")));
    const RunResult run = box.Run({"-scan", "-exit", "-hide", ":modern.ini"});
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path copy = box.Path("copy");
    for (const char* file :
         {"index.html",       "sub/page.html",  "favicon.ico",    "site.webmanifest",  "img/logo.svg",
          "img/photo.webp",   "img/hero.webp",  "img/hero.png",   "img/sprite.svg",    "img/set-1x.png",
          "img/set-2x.png",   "img/touch.png",  "img/tile.png",   "fonts/icons.woff2", "fonts/icons.ttf",
          "media/poster.png", "media/clip.mp4", "media/clip.vtt", "css/print.css",     "js/app.js",
          "data/items.json"}) {
      EXPECT_TRUE(fs::exists(copy / file)) << file;
    }
    // Versioned files keep their type: the style sheet and the banner under numbered names.
    const std::string index = ReadText(copy / "index.html");
    EXPECT_TRUE(std::regex_search(index, std::regex(R"(href="css/KX_[0-9]+\.css")"))) << index;
    EXPECT_TRUE(std::regex_search(index, std::regex(R"(src="img/KX_[0-9]+\.png")"))) << index;
    if (!test::ChromiumAvailable()) continue;
    std::vector<std::string> origins = {""};
    std::unique_ptr<test::NginxServer> served;
    if (std::string_view(conversion) == "http") {
      served = std::make_unique<test::NginxServer>(copy);
      origins.push_back(served->base_url());
    }
    for (const std::string& origin : origins) {
      for (const char* page : {"index.html", "sub/page.html"}) {
        const test::PageProbe probe = test::ProbeSavedPage(copy / page, copy, origin, box.Path("browser"));
        EXPECT_TRUE(probe.loaded) << probe.diagnostics;
        // Chromium never lets a page opened from disk take an SVG symbol from another file,
        // and on a busy machine its error may come after the page has loaded; from the web
        // server the same link loads.
        const bool may_refuse = origin.empty() && std::string_view(page) == "index.html";
        EXPECT_TRUE(probe.failed.empty() || (may_refuse && probe.failed == "img/sprite.svg#dot"))
            << page << " from " << (origin.empty() ? "disk" : origin) << ": " << probe.failed << "\n"
            << probe.diagnostics;
      }
    }
  }
}

TEST(CliScan, ProjectPathsWithForwardSlashesAndUpperCaseSwitches) {
  test::NginxServer nginx(ExampleSite(), kExampleRedirect);
  Sandbox box;
  fs::create_directories(box.DataRoot() + "projects/sites");
  const std::string project = box.DataRoot() + "projects/sites/shop.ini";
  {
    std::ofstream out(project);
    out << "[Scanner]\nRootPath=" << nginx.base_url() << "\nSaveFilesPath=" << box.Path("copy").string()
        << "/\nMaxConnectionsLim=0\nMaxConnections=0\n";
  }
  fs::create_directories(box.Path("copy"));
  // Found in the data root's projects folder; MaxConnections 0 scans without a thread.
  const RunResult run = box.Run({"-SCAN", "-Save", "-HIDE", ":sites/shop.ini"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadDataFiles(project).internal.at("products/lamp.html?colour=brass"), 200);
}

TEST(CliScan, MissingProjectEndsWithErrorAndNoScan) {
  Sandbox box;
  const RunResult run = box.Run({"-scan", "-save", "-exit", "-hide", ":nowhere/shop.ini"});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find("not found"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(box.Path("nowhere")));
}

TEST(CliScan, WithoutHideTheMissingWindowIsReported) {
  Sandbox box;
  const RunResult run = box.Run({"-scan", "-exit", ":shop.ini"});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("-hide"), std::string::npos) << run.err;
  const RunResult help = box.Run({"--help"});
  EXPECT_EQ(help.status, 0);
}

// Scheduled scans run without a window, and Qt's libraries would take more memory than
// the rest of the program: only a run that shows the window maps them.
TEST(CliScan, AHeadlessScanMapsNoQtLibrary) {
  std::atomic<bool> asked{false};
  std::atomic<bool> looked{false};
  // The page is held back until the test has looked at the running scan.
  test::ScriptServer server([&](const test::ScriptRequest&) {
    asked = true;
    for (int i = 0; i < 400 && !looked; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    test::ScriptResponse page;
    page.headers = {{"Content-Type", "text/html"}};
    page.body = "<html><body>held back</body></html>";
    return page;
  });
  Sandbox box;
  box.WriteProject("held.ini", server.base_url());
  const pid_t pid = box.Spawn({"-scan", "-save", "-exit", "-hide", ":held.ini"});
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 1200 && !asked; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  const std::string maps = ReadText("/proc/" + std::to_string(pid) + "/maps");
  looked = true;
  int status = -1;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(asked) << box.Read("stderr.txt");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << box.Read("stderr.txt");
  // What was read is the running program's memory map.
  EXPECT_NE(maps.find(fs::canonical(VELMORA_EXECUTABLE).string()), std::string::npos) << maps;
  EXPECT_EQ(maps.find("libQt6"), std::string::npos) << maps;
}

TEST(CliScan, EmptyRootCannotStart) {
  Sandbox box;
  box.WriteProject("empty.ini", "");
  const RunResult run = box.Run({"-scan", "-save", "-hide", ":empty.ini"});
  EXPECT_EQ(run.status, 3) << run.err;
}

// The save folder a project names is made when missing, and a scan that cannot have it
// does not start; an empty setting is used as the shared folder for this scan only, and
// the project file keeps it empty.
TEST(CliScan, SaveFolderIsMadeOrTheScanRefusedAndAnEmptyOneStaysEmpty) {
  test::NginxServer nginx(ExampleSite(), kExampleRedirect);
  Sandbox box;
  box.environment = {"TMPDIR=" + box.Path("tmp").string()};
  fs::create_directories(box.Path("tmp"));
  std::ofstream(box.Path("plain-file")) << "x";
  struct Case {
    std::string save_folder;
    int status;
    std::string message;  // a part of standard error
  };
  const std::vector<Case> cases = {
      {box.Path("new/deep/copy").string() + "/", 0, ""},
      {box.Path("plain-file/copy").string() + "/", 3, "\"" + box.Path("plain-file/copy").string() + "/\""},
      {"", 0, "The project file keeps its empty setting"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.save_folder);
    const fs::path project = box.Path("folder.ini");
    std::ofstream(project) << "[Scanner]\nRootPath=" << nginx.base_url() << "\nSaveFilesPath=" << c.save_folder
                           << "\nMaxConnections=2\n";
    const RunResult run = box.Run({"-scan", "-save", "-exit", "-hide", ":" + project.string()});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    IniFile saved;
    saved.LoadFromFile(project.string());
    EXPECT_EQ(saved.ReadString("Scanner", "SaveFilesPath", "?"), c.save_folder);
    if (c.status == 0 && !c.save_folder.empty()) {
      EXPECT_TRUE(fs::exists(fs::path(c.save_folder) / "index.html"));
    }
  }
}

// A site of `pages` pages in a chain, each answered after `delay_ms`.
test::ScriptServer::Handler SlowChain(int pages, int delay_ms) {
  return [pages, delay_ms](const test::ScriptRequest& request) {
    test::ScriptResponse response;
    response.delay_before_ms = delay_ms;
    response.headers = {{"Content-Type", "text/html"}};
    int n = 0;
    if (request.target.rfind("/p", 0) == 0) n = std::atoi(request.target.c_str() + 2);
    if (request.target != "/" && (n <= 0 || n > pages)) {
      response.status = 404;
      response.reason = "Not Found";
      return response;
    }
    response.body = "<html><body>page " + std::to_string(n) + "</body></html>";
    if (n < pages) {
      response.body = "<html><body><a href=\"/p" + std::to_string(n + 1) + "\">next</a></body></html>";
    }
    return response;
  };
}

TEST(CliScan, TimeLimitStopsASlowScanAndStillSaves) {
  test::ScriptServer server(SlowChain(1000, 300));
  Sandbox box;
  const std::string project = box.WriteProject("slow.ini", server.base_url());
  const RunResult run = box.Run({"-scan", "-stop2", "-save", "-exit", "-hide", ":slow.ini"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_LT(run.seconds, 20);
  const SavedData saved = ReadDataFiles(project);
  EXPECT_GE(saved.internal.size(), 2u);
  EXPECT_LT(saved.internal.size(), 100u);
}

TEST(CliScan, ResumeAfterAStoppedScanCompletesIt) {
  constexpr int kPages = 25;
  test::ScriptServer server(SlowChain(kPages, 150));
  Sandbox box;
  const std::string project = box.WriteProject("resume.ini", server.base_url(), {"MaxConnections=1"});
  // Two seconds leave a busy machine time to finish some pages, so the resume has work to skip.
  const RunResult stopped = box.Run({"-scan", "-stop2", "-save", "-hide", ":resume.ini"});
  ASSERT_EQ(stopped.status, 0) << stopped.err;
  const Codes partial = ReadDataFiles(project).internal;
  ASSERT_LT(partial.size(), static_cast<size_t>(kPages));
  ASSERT_TRUE(std::any_of(partial.begin(), partial.end(), [](const auto& page) { return page.second == 200; }))
      << "the stopped scan finished no page";
  const size_t requests_before = server.request_count();

  IniFile ini;
  ASSERT_TRUE(ini.LoadFromFile(project));
  ini.WriteBool("Scanner", "ScanResume", true);
  ASSERT_TRUE(ini.SaveToFile(project, 0600));
  const RunResult resumed = box.Run({"-scan", "-save", "-hide", ":resume.ini"});
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  const SavedData complete = ReadDataFiles(project);
  EXPECT_EQ(complete.internal.size(), static_cast<size_t>(kPages) + 1);
  EXPECT_EQ(complete.internal.at("p" + std::to_string(kPages)), 200);
  // Pages finished before the stop were not requested again.
  EXPECT_LT(server.request_count() - requests_before, static_cast<size_t>(kPages) + 1);
}

}  // namespace
}  // namespace velmora
