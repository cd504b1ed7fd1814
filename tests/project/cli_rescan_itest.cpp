// Rescans of a project whose copy exists, end to end: the requests carry the validators of
// the previous answers, a 304 keeps the copy and the records as they were, changed and
// gone pages are reported (and applied), servers that ignore validators or answer 304
// unasked neither rewrite the copy nor pass for unchanged, a local folder is read again
// only where a file's size or time moved, and a rescan killed at any moment leaves every
// file of the copy whole.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/project/cli_sandbox.h"
#include "tests/support/nginx_server.h"
#include "tests/support/script_server.h"

namespace velmora {
namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Every file of a folder (relative path) with its bytes and modification time.
struct FileState {
  std::string bytes;
  fs::file_time_type modified;
  bool operator==(const FileState&) const = default;
};
using FolderState = std::map<std::string, FileState>;

// A temporary file of an atomic write, which a killed run may leave behind.
bool IsTemporary(const fs::path& path) {
  const std::string name = path.filename().string();
  return name.find(".tmp-") != std::string::npos || (name.starts_with(".~") && name.ends_with(".tmp"));
}

FolderState StateOf(const fs::path& folder) {
  FolderState state;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || IsTemporary(entry.path())) continue;
    state[fs::relative(entry.path(), folder).string()] = {ReadText(entry.path()), entry.last_write_time()};
  }
  return state;
}

// The "change" column of an exported change report, by address path ("products/lamp.html").
std::map<std::string, std::string> ChangesOf(const std::string& csv, const std::string& root) {
  std::map<std::string, std::string> changes;
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    const std::size_t comma = line.find(',');
    const std::size_t next = line.find(',', comma + 1);
    std::string address = line.substr(0, comma);
    if (address.starts_with(root)) address = address.substr(root.size());
    changes[address] = line.substr(comma + 1, next - comma - 1);
  }
  return changes;
}

// Status codes nginx logged for each path, in order, from the access log the test asks for.
std::map<std::string, std::vector<int>> LoggedStatuses(const fs::path& log) {
  std::map<std::string, std::vector<int>> statuses;
  std::istringstream lines(ReadText(log));
  std::string line;
  const std::regex entry(R"rx("GET ([^ ]*) HTTP/[0-9.]+" ([0-9]{3}))rx");
  std::smatch match;
  while (std::getline(lines, line)) {
    if (std::regex_search(line, match, entry)) statuses[match[1]].push_back(std::stoi(match[2]));
  }
  return statuses;
}

class CliRescan : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(std::string(VELMORA_SOURCE_DIR) + "/resources/examples/site", site_, fs::copy_options::recursive);
    nginx_ = std::make_unique<test::NginxServer>(
        site_, "location = /old-catalogue.html { return 301 /products/; }\naccess_log " + log_.string() + ";\n");
  }

  std::string WriteProject(const std::vector<std::string>& values = {}) {
    return box_.WriteProject("shop.ini", nginx_->base_url(), values);
  }

  // Scans the project, exporting the change report; the report's "change" column.
  std::map<std::string, std::string> Scan() {
    // Emptied, not removed: nginx keeps writing to the file it opened.
    std::ofstream(log_, std::ios::trunc).close();
    const RunResult run =
        box_.Run({"-scan", "-save", "-exit", "-hide", ":shop.ini", "--export-changes", "changes.csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    last_err_ = run.err;
    return ChangesOf(box_.Read("changes.csv"), nginx_->base_url());
  }

  // nginx writes its log lines as requests end; it may still be writing the last one.
  std::map<std::string, std::vector<int>> Logged() { return LoggedStatuses(log_); }

  Sandbox box_;
  fs::path site_ = box_.Path("site");
  fs::path log_ = box_.Path("access.log");
  std::unique_ptr<test::NginxServer> nginx_;
  std::string last_err_;
};

TEST_F(CliRescan, UnchangedSiteAnswers304AndLeavesCopyAndDataAsTheyWere) {
  const std::string project = WriteProject();
  Scan();
  const FolderState copy_before = StateOf(box_.Path("copy"));
  const SavedData data_before = ReadDataFiles(project);

  const std::map<std::string, std::string> changes = Scan();
  EXPECT_NE(last_err_.find("changes: 0 new, 0 changed,"), std::string::npos) << last_err_;
  // Every page and file that answered 200 before now answers 304.
  const auto logged = Logged();
  for (const char* path : {"/", "/products/lantern.html", "/css/site.css", "/images/logo.png", "/about/index.html"}) {
    ASSERT_TRUE(logged.contains(path)) << path;
    EXPECT_EQ(logged.at(path), std::vector<int>{304}) << path;
    EXPECT_EQ(changes.at(std::string(path).substr(1)), "unchanged") << path;
  }
  EXPECT_EQ(changes.at("discontinued.html"), "failed");  // a 404 both times
  const FolderState copy_after = StateOf(box_.Path("copy"));
  ASSERT_EQ(copy_after.size(), copy_before.size());
  for (const auto& [file, state] : copy_before) EXPECT_EQ(copy_after.at(file).bytes, state.bytes) << file;
  EXPECT_EQ(ReadDataFiles(project).internal, data_before.internal);
}

TEST_F(CliRescan, ChangedPageAloneIsFetchedAndItsLinksConverted) {
  WriteProject();
  Scan();
  const FolderState before = StateOf(box_.Path("copy"));
  // A new version with a new link, a second later than the first.
  std::string page = ReadText(site_ / "products/lamp.html");
  page.replace(page.find("</body>"), 7, "<a href=\"../about/contact.html\">Ask us</a></body>");
  WriteText(site_ / "products/lamp.html", page);
  fs::last_write_time(site_ / "products/lamp.html", fs::file_time_type::clock::now() + std::chrono::seconds(5));

  const std::map<std::string, std::string> changes = Scan();
  // The page is linked under two addresses (two query strings): both changed.
  EXPECT_NE(last_err_.find("changes: 0 new, 2 changed,"), std::string::npos) << last_err_;
  EXPECT_EQ(changes.at("products/lamp.html?colour=brass"), "changed");
  EXPECT_EQ(changes.at("products/lamp.html?colour=copper"), "changed");
  EXPECT_EQ(changes.at("products/lantern.html"), "unchanged");
  const auto logged = Logged();
  for (const auto& [path, statuses] : logged) {
    for (int status : statuses) {
      if (status == 200) {
        EXPECT_TRUE(path.starts_with("/products/lamp.html")) << path;
      }
    }
  }

  // The page's files (at least one per address) carry the new link, converted; no other
  // file of the copy was written.
  const FolderState after = StateOf(box_.Path("copy"));
  int rewritten = 0;
  for (const auto& [file, state] : before) {
    if (after.at(file).bytes.find("href=\"../about/contact.html\">Ask us") != std::string::npos) {
      ++rewritten;
    } else {
      EXPECT_EQ(after.at(file).bytes, state.bytes) << file;
    }
  }
  EXPECT_GE(rewritten, 2);
}

TEST_F(CliRescan, RemovedPageIsGoneAndItsFileKeptOrRemovedByTheOption) {
  for (const bool remove : {false, true}) {
    SCOPED_TRACE(remove);
    fs::remove_all(box_.Path("copy"));
    fs::remove_all(box_.Path("shop"));
    fs::copy_file(std::string(VELMORA_SOURCE_DIR) + "/resources/examples/site/about/contact.html",
                  site_ / "about/contact.html", fs::copy_options::overwrite_existing);
    WriteProject({remove ? "SaveFilesRemoveGone=1" : "SaveFilesRemoveGone=0"});
    Scan();
    ASSERT_TRUE(fs::exists(box_.Path("copy/about/contact.html")));
    fs::remove(site_ / "about/contact.html");

    const std::map<std::string, std::string> changes = Scan();
    EXPECT_EQ(changes.at("about/contact.html"), "gone");
    EXPECT_NE(last_err_.find(", 1 gone,"), std::string::npos) << last_err_;
    EXPECT_EQ(fs::exists(box_.Path("copy/about/contact.html")), !remove);
  }
}

TEST_F(CliRescan, LocalFolderIsReadAgainOnlyWhereSizeOrTimeMoved) {
  const std::string root = "file://" + site_.string() + "/";
  box_.WriteProject("disk.ini", root);
  const auto scan = [&] {
    const RunResult run =
        box_.Run({"-scan", "-save", "-exit", "-hide", ":disk.ini", "--export-changes", "changes.csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    return ChangesOf(box_.Read("changes.csv"), root);
  };
  scan();
  const FolderState before = StateOf(box_.Path("copy"));
  ASSERT_TRUE(before.contains("about/index.html"));

  // Two files get new content and a new time.
  const auto later = fs::file_time_type::clock::now() + std::chrono::seconds(5);
  for (const char* touched : {"products/lamp.html", "css/site.css"}) {
    WriteText(site_ / touched, ReadText(site_ / touched) + "\n<!-- touched -->\n");
    fs::last_write_time(site_ / touched, later);
  }
  // A third one gets other bytes of the same length and its old time back: a rescan that
  // read it would carry the new bytes into the copy.
  const fs::path sneaky = site_ / "about/index.html";
  const fs::file_time_type sneaky_time = fs::last_write_time(sneaky);
  std::string bytes = ReadText(sneaky);
  bytes.replace(bytes.find("<body>"), 6, "<BODY>");
  WriteText(sneaky, bytes);
  fs::last_write_time(sneaky, sneaky_time);

  const std::map<std::string, std::string> changes = scan();
  for (const auto& [address, change] : changes) {
    const bool touched = address.starts_with("products/lamp.html") || address == "css/site.css";
    EXPECT_EQ(change == "changed", touched) << address << " " << change;
  }
  EXPECT_EQ(changes.at("about/index.html"), "unchanged");
  const FolderState after = StateOf(box_.Path("copy"));
  EXPECT_EQ(after.at("about/index.html").bytes, before.at("about/index.html").bytes);
  EXPECT_NE(after.at("css/site.css").bytes.find("<!-- touched -->"), std::string::npos);
  int pages_rewritten = 0;
  for (const auto& [file, state] : after) {
    if (file.starts_with("products/lamp") && state.bytes.find("<!-- touched -->") != std::string::npos) {
      ++pages_rewritten;
    }
  }
  EXPECT_GE(pages_rewritten, 1);
}

// A site of our own whose pages all change between two scans (the index page does not),
// for kills in the middle of a rescan. Each answer waits a little, so the copy is updated
// over most of the rescan; an entity tag names each version.
class KilledRescan : public ::testing::Test {
 protected:
  static constexpr int kPages = 60;

  test::ScriptResponse Answer(const test::ScriptRequest& request) const {
    test::ScriptResponse response;
    response.delay_before_ms = 15;
    const bool index = request.target == "/";
    const int version = index ? 1 : version_.load();
    const std::string tag = "\"v" + std::to_string(version) + "\"";
    if (request.Header("If-None-Match") == tag) {
      response.status = 304;
      response.reason = "Not Modified";
      return response;
    }
    response.headers = {{"Content-Type", "text/html"}, {"ETag", tag}};
    if (index) {
      for (int i = 0; i < kPages; ++i) {
        response.body += "<a href=\"p" + std::to_string(i) + ".html\">" + std::to_string(i) + "</a>\n";
      }
    } else {
      const int page = std::atoi(request.target.c_str() + 2);
      response.body = "<h1>" + std::to_string(page) + " version " + std::to_string(version) +
                      "</h1><a href=\"/\">home</a> <a href=\"p" + std::to_string((page + 1) % kPages) +
                      ".html\">next</a>" + std::string(20000 + 100 * version, static_cast<char>('a' + version));
    }
    response.body = "<html><body>" + response.body + "</body></html>";
    return response;
  }

  // The project, its data folder and its copy: kept aside in `into`, put back from `from`.
  void Keep(const fs::path& into) {
    fs::remove_all(into);
    fs::create_directories(into);
    for (const char* part : {"many.ini", "many", "copy"}) {
      fs::copy(box_.Path(part), into / part, fs::copy_options::recursive);
    }
  }
  void Restore(const fs::path& from) {
    for (const char* part : {"many.ini", "many", "copy"}) {
      fs::remove_all(box_.Path(part));
      fs::copy(from / part, box_.Path(part), fs::copy_options::recursive);
    }
  }

  Sandbox box_;
  std::atomic<int> version_{1};
};

TEST_F(KilledRescan, EveryFileOfTheCopyIsTheOldOrTheNewVersion) {
  test::ScriptServer server([this](const test::ScriptRequest& request) { return Answer(request); });
  box_.WriteProject("many.ini", server.base_url());
  const std::vector<std::string> rescan = {"-scan", "-save", "-exit", "-hide", ":many.ini"};
  ASSERT_EQ(box_.Run(rescan).status, 0);
  Keep(box_.Path("old"));
  const FolderState old_copy = StateOf(box_.Path("copy"));

  version_ = 2;
  const RunResult complete = box_.Run(rescan);
  ASSERT_EQ(complete.status, 0) << complete.err;
  const FolderState new_copy = StateOf(box_.Path("copy"));
  int changed = 0;
  for (const auto& [file, state] : new_copy)
    changed += old_copy.contains(file) && old_copy.at(file).bytes != state.bytes;
  ASSERT_GE(changed, kPages);

  int mixed_rounds = 0;
  std::mt19937 random(20261215);
  const int span_ms = static_cast<int>(complete.seconds * 1000);
  for (int round = 0; round < 5; ++round) {
    Restore(box_.Path("old"));
    const int after_ms = std::uniform_int_distribution<int>(span_ms / 10, span_ms)(random);
    const pid_t pid = box_.Spawn(rescan);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);

    int old_files = 0;
    int new_files = 0;
    for (const auto& [file, state] : StateOf(box_.Path("copy"))) {
      const bool is_old = old_copy.contains(file) && old_copy.at(file).bytes == state.bytes;
      const bool is_new = new_copy.contains(file) && new_copy.at(file).bytes == state.bytes;
      EXPECT_TRUE(is_old || is_new) << file << ", round " << round << ", killed after " << after_ms << " ms";
      old_files += is_old && !is_new;
      new_files += is_new && !is_old;
    }
    std::printf("round %d, killed after %d of %d ms: %d old files, %d new\n", round, after_ms, span_ms, old_files,
                new_files);
    mixed_rounds += old_files > 0 && new_files > 0;
  }
  // Otherwise no kill fell while the copy was being updated, and the rounds proved nothing.
  EXPECT_GT(mixed_rounds, 0);
}

// A server of our own: the same page every time, answering as `mode` says.
class ScriptedRescan : public ::testing::Test {
 protected:
  enum class Mode { IgnoresValidators, Answers304Unasked };

  void Serve(Mode mode) {
    server_ = std::make_unique<test::ScriptServer>([this, mode](const test::ScriptRequest& request) {
      test::ScriptResponse response;
      {
        std::lock_guard hold(lock_);
        ++requests_;
        if (!request.Header("If-None-Match").empty() || !request.Header("If-Modified-Since").empty()) ++conditional_;
      }
      const bool page = request.target == "/page.html";
      if (mode == Mode::Answers304Unasked && page && second_scan_) {
        response.status = 304;
        response.reason = "Not Modified";
        return response;
      }
      response.headers = {
          {"Content-Type", "text/html"}, {"ETag", "\"v1\""}, {"Last-Modified", "Mon, 14 Dec 2026 10:00:00 GMT"}};
      response.body = page ? "<html><body><a href=\"/\">home</a></body></html>"
                           : "<html><body><a href=\"/page.html\">page</a></body></html>";
      if (mode == Mode::Answers304Unasked && page) response.headers.resize(1);  // no validators to send back
      return response;
    });
    box_.WriteProject("own.ini", server_->base_url());
  }

  std::map<std::string, std::string> Scan() {
    const RunResult run = box_.Run({"-scan", "-save", "-exit", "-hide", ":own.ini", "--export-changes", "changes.csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    return ChangesOf(box_.Read("changes.csv"), server_->base_url());
  }

  Sandbox box_;
  std::mutex lock_;
  int requests_ = 0;
  int conditional_ = 0;
  std::atomic<bool> second_scan_{false};
  std::unique_ptr<test::ScriptServer> server_;
};

TEST_F(ScriptedRescan, ServerIgnoringValidatorsRewritesNoEqualFile) {
  Serve(Mode::IgnoresValidators);
  Scan();
  const FolderState before = StateOf(box_.Path("copy"));
  ASSERT_FALSE(before.empty());
  const std::map<std::string, std::string> changes = Scan();
  EXPECT_GT(conditional_, 0);  // it was asked, and answered 200 all the same
  EXPECT_EQ(changes.at("page.html"), "unchanged");
  EXPECT_EQ(changes.at(""), "unchanged");
  EXPECT_EQ(StateOf(box_.Path("copy")), before);
}

TEST_F(ScriptedRescan, NotModifiedToARequestWithoutValidatorsIsAnError) {
  Serve(Mode::Answers304Unasked);
  Scan();
  second_scan_ = true;
  const std::map<std::string, std::string> changes = Scan();
  EXPECT_EQ(changes.at("page.html"), "failed");
  EXPECT_EQ(changes.at(""), "unchanged");
  EXPECT_NE(ReadDataFiles(box_.Path("own.ini").string()).internal.at("page.html"), 304);
}

}  // namespace
}  // namespace velmora
