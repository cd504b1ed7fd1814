// The velmora executable against a hostile world: endless, inflating and trickling
// bodies, broken framing, stops during a transfer. Every scan must end in bounded time
// and memory with the failure recorded as its own response code, and the rest of the
// site saved.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/project/cli_sandbox.h"
#include "tests/support/script_server.h"

namespace velmora {
namespace {

// Resident memory a headless scan of a small site stays under, whatever the server sends.
constexpr long kPeakBoundKib = 128 * 1024;

// `zeros` zero bytes, gzip-compressed a MiB at a time: the test process itself stays
// small, as a child's peak memory counts the parent's from before the exec.
std::string Gzipped(std::size_t zeros) {
  // One MiB of zeros is fed again and again, so the full size never sits in memory.
  const std::string block(1024 * 1024, '\0');
  // Zeroing leaves zalloc, zfree and opaque null, which makes zlib use its default allocator.
  z_stream stream{};
  // Window bits 15 + 16 ask zlib for a gzip wrapper instead of a zlib one.
  deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string out;
  char buffer[65536];
  for (std::size_t left = zeros;;) {
    // The last block may be short; with zeros 0 the first pass finishes an empty gzip stream.
    const std::size_t take = std::min(left, block.size());
    left -= take;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
    stream.avail_in = static_cast<uInt>(take);
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    // The buffer is drained until deflate leaves room in it, the sign that it has no more output
    // for now.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      deflate(&stream, flush);
      out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
    if (left == 0) break;
  }
  deflateEnd(&stream);
  return out;
}

test::ScriptResponse Page(const std::string& body) {
  test::ScriptResponse response;
  response.headers = {{"Content-Type", "text/html"}};
  response.body = body;
  return response;
}

// A home page that links the hostile addresses and two ordinary pages.
class HostileSite {
 public:
  // The bomb is compressed once per site, before any request can arrive: bomb_ is declared before
  // server_, so it is built first and destroyed after the server that reads it.
  explicit HostileSite(std::chrono::milliseconds trickle_pause = std::chrono::milliseconds(200))
      : bomb_(Gzipped(256 * 1024 * 1024)),
        server_([this, trickle_pause](const test::ScriptRequest& request) { return Answer(request, trickle_pause); }) {}

  std::string base_url() const { return server_.base_url(); }
  // True if any recorded request asked for exactly this target, escapes included.
  bool Requested(const std::string& target) const {
    for (const test::ScriptRequest& request : server_.requests())
      if (request.target == target) return true;
    return false;
  }

 private:
  test::ScriptResponse Answer(const test::ScriptRequest& request, std::chrono::milliseconds trickle_pause) const {
    test::ScriptResponse response;
    // The home page links the five hostile pages, two ordinary ones and one with percent escapes.
    if (request.target == "/") {
      return Page(
          "<html><body><a href=\"endless.html\">e</a> <a href=\"unending.html\">u</a> "
          "<a href=\"bomb.html\">b</a> <a href=\"trickle.html\">t</a> <a href=\"badchunk.html\">c</a> "
          "<a href=\"a.html\">a</a> <a href=\"b.html\">b</a> <a href=\"esc%ff%fe.html\">x</a></body></html>");
    }
    if (request.target == "/endless.html") {
      // Each piece is one chunk of 0x10000 bytes, "10000" being its hex size line, and the stream
      // never ends with a zero-size chunk.
      response.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n";
      response.stream = [](std::string& piece) {
        piece = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
        return true;
      };
    } else if (request.target == "/unending.html") {
      // No length and Connection: close, so only a closed connection would end the body, and the
      // stream never stops sending.
      response.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n";
      response.stream = [](std::string& piece) {
        piece.assign(0x10000, 'y');
        return true;
      };
    } else if (request.target == "/bomb.html") {
      // A small gzip body that inflates to 256 MiB of zeros.
      response = Page(bomb_);
      response.headers.emplace_back("Content-Encoding", "gzip");
    } else if (request.target == "/trickle.html") {
      // Promises 100000 bytes and sends one per pause: at 200 ms that is 20000 seconds.
      response.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n";
      response.stream = [trickle_pause](std::string& piece) {
        std::this_thread::sleep_for(trickle_pause);
        piece = "z";
        return true;
      };
    } else if (request.target == "/badchunk.html") {
      // The chunk size line "zz" is not a hex number.
      response.raw =
          "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhi\r\n0\r\n\r\n";
    } else if (request.target == "/a.html" || request.target == "/b.html" || request.target == "/esc%ff%fe.html") {
      return Page("<html><body>ordinary " + request.target + "</body></html>");
    } else {
      response.status = 404;
      response.reason = "Not Found";
    }
    return response;
  }

  std::string bomb_;
  test::ScriptServer server_;
};

TEST(CliFaults, HostileBodiesEndAsFailuresWhileTheRestOfTheSiteIsSaved) {
  HostileSite site;
  Sandbox box;
  // A page limit well past the memory bound: the bodies that reach it must wait on disk, not in memory.
  const std::string project =
      box.WriteProject("hostile.ini", site.base_url(),
                       {"MaxResponseSizePages=64", "AllowGZipDeflate=1", "TimeOutTransfer=10000", "TimeOutRead=10000"});
  // The 90-second argument bounds the run, well above the 45 seconds the scan is allowed.
  const RunResult run = box.Run({"-scan", "-save", "-exit", "-hide", ":hostile.ini"}, {}, std::chrono::seconds(90));
  std::printf("hostile scan: exit %d, %.1f s, peak %ld MiB\n", run.status, run.seconds, run.peak_kib / 1024);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_LT(run.seconds, 45);
  // The bound is 128 MiB while the bomb alone inflates to 256 MiB.
  EXPECT_LT(run.peak_kib, kPeakBoundKib);

  const SavedData saved = ReadDataFiles(project);
  // The key "" is the home page; the three oversized bodies share one code, and the trickle and
  // the bad chunk get one each.
  const Codes expected = {
      {"", 200},          {"a.html", 200},      {"b.html", 200},      {"endless.html", -12}, {"unending.html", -12},
      {"bomb.html", -12}, {"trickle.html", -3}, {"badchunk.html", -4}};
  for (const auto& [path, code] : expected) {
    ASSERT_TRUE(saved.internal.contains(path)) << path;
    EXPECT_EQ(saved.internal.at(path), code) << path;
  }
  EXPECT_TRUE(fs::exists(box.Path("copy/a.html")));
  // A link's own escapes are requested as written.
  EXPECT_TRUE(site.Requested("/esc%ff%fe.html"));
  // A failed body leaves no file in the copy.
  for (const char* failed : {"endless.html", "unending.html", "bomb.html", "trickle.html", "badchunk.html"}) {
    EXPECT_FALSE(fs::exists(box.Path("copy") / failed)) << failed;
  }
}

TEST(CliFaults, CommandLineStopEndsATransferInProgress) {
  HostileSite site;
  Sandbox box;
  const std::string project =
      box.WriteProject("stop.ini", site.base_url(), {"TimeOutTransfer=0", "TimeOutRead=60000", "MaxConnections=1"});
  // -stop3 asks the scan to stop after three seconds, while a connection sits on the trickle.
  const RunResult run =
      box.Run({"-scan", "-stop3", "-save", "-exit", "-hide", ":stop.ini"}, {}, std::chrono::seconds(60));
  std::printf("stopped scan: exit %d, %.1f s\n", run.status, run.seconds);
  EXPECT_EQ(run.status, 0) << run.err;
  // The trickle alone would take 100000 x 200 ms; the stop ends it within about a second.
  EXPECT_LT(run.seconds, 3 + 6);
  // The home page fetched before the stop is still saved.
  EXPECT_EQ(ReadDataFiles(project).internal.at(""), 200);
}

// A small tmpfs mounted over a folder for the test's lifetime; needs root.
class SmallMount {
 public:
  // The mount point is created first; without root or after a failed mount the reason is kept and
  // nothing is mounted.
  SmallMount(const fs::path& where, const std::string& options, unsigned long flags) : where_(where) {
    fs::create_directories(where);
    if (geteuid() != 0) {
      reason_ = "mounting a tmpfs needs root";
    } else if (mount("tmpfs", where.c_str(), "tmpfs", flags, options.c_str()) != 0) {
      reason_ = std::string("mount failed: ") + std::strerror(errno);
    }
  }
  ~SmallMount() {
    // Unmounts only what this object mounted; MNT_DETACH detaches even while files in it are still
    // open.
    if (reason_.empty()) umount2(where_.c_str(), MNT_DETACH);
  }
  SmallMount(const SmallMount&) = delete;
  SmallMount& operator=(const SmallMount&) = delete;
  // Why the mount is missing; empty when it is there.
  const std::string& skip_reason() const { return reason_; }

 private:
  fs::path where_;
  std::string reason_;
};

// Thirty pages of 20 KB, all linked from the home page.
test::ScriptResponse ThirtyPages(const test::ScriptRequest& request) {
  // Thirty links plus the home page make the 31 pages the disk test counts.
  if (request.target == "/") {
    std::string links;
    for (int i = 0; i < 30; ++i) links += "<a href=\"p" + std::to_string(i) + ".html\">" + std::to_string(i) + "</a> ";
    return Page("<html><body>" + links + "</body></html>");
  }
  return Page("<html><body>" + std::string(20000, 'w') + "</body></html>");
}

TEST(CliFaults, FilesOfTheCopyThatCannotBeWrittenAreCountedAndFailTheRun) {
  // Thirty pages of about 20 KB need some 600 KB, far past a 160 KiB tmpfs; twelve inodes run out
  // before 31 files are made; a read-only mount refuses every file.
  struct Case {
    const char* name;
    std::string options;
    unsigned long flags;
    const char* reason;
  } cases[] = {
      {"full", "size=160k", 0, "No space left on device"},
      {"no inodes", "size=4m,nr_inodes=12", 0, "No space left on device"},
      {"read-only", "size=1m", MS_RDONLY, "Read-only file system"},
  };
  // One server serves all cases, while each case gets a fresh sandbox.
  test::ScriptServer server(ThirtyPages);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    const std::string project = box.WriteProject("disk.ini", server.base_url());
    // The tmpfs covers the copy folder before the run begins and is removed when the case ends.
    SmallMount mount(box.Path("copy"), c.options, c.flags);
    // GTEST_SKIP ends the whole test, so without root none of the cases runs.
    if (!mount.skip_reason().empty()) GTEST_SKIP() << mount.skip_reason();
    const RunResult run = box.Run({"-scan", "-save", "-exit", "-hide", ":disk.ini"});
    // This failure ends with status 4, distinct from the refusals that exit with 3.
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_NE(run.err.find("(31 files, "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(std::string(" could not be written: ") + c.reason), std::string::npos) << run.err;
    // Each failure is in the program log with the file it concerns.
    std::ifstream log_file(box.DataRoot() + "logs/misc/program.log");
    const std::string log((std::istreambuf_iterator<char>(log_file)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find(box.Path("copy").string() + "/p"), std::string::npos) << log.substr(0, 2000);
    EXPECT_NE(log.find(c.reason), std::string::npos);
    std::printf("%s: %s", c.name, run.err.substr(run.err.find("velmora: saved copy")).c_str());
    // The summary names what is missing, and what is there is whole.
    EXPECT_NE(run.err.find("velmora: not written: "), std::string::npos) << run.err;
    // Every page file that did get written must hold its full body and must not appear in the
    // not-written list.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(box.Path("copy"))) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_regular_file() || !name.starts_with("p")) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // Trailing spaces and line ends are stripped before checking the closing tag.
      text.erase(text.find_last_not_of(" \r\n") + 1);
      EXPECT_TRUE(text.find(std::string(20000, 'w')) != std::string::npos && text.ends_with("</html>"))
          << entry.path() << " is cut short: " << text.size() << " bytes";
      // A file is named as not written after ": " or "/" and before a line end; neither form may
      // appear for a file that exists.
      for (const std::string& named : {": " + name + "\n", "/" + name + "\n"})
        EXPECT_EQ(run.err.find(named), std::string::npos) << name << " is there but named as not written";
    }
    // The website data lives outside the copy and is whole.
    const SavedData saved = ReadDataFiles(project);
    // All 31 addresses are recorded even though their copies could not be written.
    EXPECT_EQ(saved.internal.size(), 31u);
    EXPECT_EQ(saved.internal.at("p29.html"), 200);
  }
}

TEST(CliFaults, AFileThatIsNoProjectIsRefusedAndLeftAsItIs) {
  // The length is given because the literal holds NUL bytes, where the char pointer constructor
  // would stop at the first.
  const std::string utf16("\xFF\xFE[\0S\0c\0a\0n\0n\0e\0r\0]\0\n\0", 22);
  // The literal is split after the first byte so that the hex escape does not swallow the E that
  // follows as one more hex digit.
  const std::string binary(
      "\x7F"
      "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0",
      20);
  // Empty, binary, UTF-16 and plain-text contents are each refused as no project.
  for (const std::string& content : {std::string(), binary, utf16, std::string("just some text\n")}) {
    Sandbox box;
    const fs::path project = box.Path("odd.ini");
    {
      // The inner scope closes the stream, so the file is complete before the run.
      std::ofstream out(project, std::ios::binary);
      out << content;
    }
    const RunResult run = box.Run({"-scan", "-save", "-exit", "-hide", ":odd.ini"});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("is not a project file"), std::string::npos) << run.err;
    // The file stays as it was, and no odd.~ini is left next to it.
    EXPECT_EQ(box.Read("odd.ini"), content);
    EXPECT_FALSE(fs::exists(box.Path("odd.~ini")));
  }
}

TEST(CliFaults, AProjectWithAUtf8ByteOrderMarkScans) {
  test::ScriptServer server(ThirtyPages);
  Sandbox box;
  const std::string written = box.WriteProject("bom.ini", server.base_url());
  std::ifstream in(written, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A temporary stream rewrites the file with the three bytes in front and closes at the end of
  // the statement.
  std::ofstream(written, std::ios::binary) << "\xEF\xBB\xBF" << text;
  const RunResult run = box.Run({"-scan", "-save", "-exit", "-hide", ":bom.ini"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadDataFiles(written).internal.at("p0.html"), 200);
}

TEST(CliFaults, ARootThatIsNoAddressIsRefusedBeforeTheScan) {
  // No scheme, a scheme with nothing after it, no host, port 99999 above the 65535 limit, a
  // javascript: address and an ftp address.
  for (const char* root :
       {"not an address", "ftp:", "http://", "http://127.0.0.1:99999/", "javascript:", "ftp://127.0.0.1/"}) {
    Sandbox box;
    box.WriteProject("bad.ini", root);
    const RunResult run = box.Run({"-scan", "-save", "-exit", "-hide", ":bad.ini"});
    // All are refused with status 3 within seconds and before any saved copy is reported.
    EXPECT_EQ(run.status, 3) << root << "\n" << run.err;
    EXPECT_NE(run.err.find("cannot be scanned"), std::string::npos) << root << "\n" << run.err;
    EXPECT_EQ(run.err.find("saved copy"), std::string::npos) << root << "\n" << run.err;
    EXPECT_LT(run.seconds, 5) << root;
  }
}

TEST(CliFaults, TheRootHomeOrASystemFolderIsRefusedAsSaveFolder) {
  test::ScriptServer server(ThirtyPages);
  Sandbox box;
  // The file-system root, the sandbox home and two system folders, one with a trailing slash.
  for (const std::string& folder : {std::string("/"), box.Home(), std::string("/usr"), std::string("/etc/")}) {
    std::ofstream(box.Path("unsafe.ini"))
        << "[Scanner]\nRootPath=" << server.base_url() << "\nSaveFilesPath=" << folder << "\nMaxConnections=2\n";
    const RunResult run = box.Run({"-scan", "-save", "-exit", "-hide", ":unsafe.ini"});
    EXPECT_EQ(run.status, 3) << folder << "\n" << run.err;
    EXPECT_NE(run.err.find("is the file-system root, your home folder or a system folder"), std::string::npos)
        << run.err;
  }
  EXPECT_EQ(server.request_count(), 0u);
  EXPECT_FALSE(fs::exists(box.Path("home/p0.html")));
}

TEST(CliFaults, AScanRemovesTheTemporaryFilesOfAnInterruptedRun) {
  test::ScriptServer server(ThirtyPages);
  Sandbox box;
  box.WriteProject("left.ini", server.base_url());
  // A child that exits at once gives the pid of a finished process; waitpid reaps it, so
  // temporaries named with that pid look left behind by a dead run.
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  const fs::path save_temporary = box.Path("copy/.~" + std::to_string(ended) + "-7-p3.html.tmp");
  const fs::path project_temporary = box.Path("left.ini.tmp-" + std::to_string(ended) + "-Ab12Cd");
  // A half page in the copy and a half project beside the project file, both named with the dead
  // pid.
  std::ofstream(save_temporary) << "half a page";
  std::ofstream(project_temporary) << "[Scanner]\nRootPath=half";
  const RunResult run = box.Run({"-scan", "-save", "-exit", "-hide", ":left.ini"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists(save_temporary));
  EXPECT_FALSE(fs::exists(project_temporary));
  EXPECT_TRUE(fs::exists(box.Path("copy/p3.html")));
}

TEST(CliFaults, ASecondScanOfTheSameProjectIsRefused) {
  // Pages that take a while, so the first scan is still running when the second starts.
  test::ScriptServer server([](const test::ScriptRequest& request) {
    test::ScriptResponse response = ThirtyPages(request);
    // With 200 ms before each response, the first scan, stopped after four seconds, is still
    // running when the second starts 1.5 seconds in.
    response.delay_before_ms = 200;
    return response;
  });
  Sandbox first_user;
  Sandbox second_user;
  const std::string project = first_user.WriteProject("shared.ini", server.base_url(), {"MaxConnections=1"});
  RunResult first;
  // The thread writes first by reference; it is read only after join.
  std::thread first_scan([&] {
    first = first_user.Run({"-scan", "-stop4", "-save", "-exit", "-hide", ":" + project});
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const RunResult second = second_user.Run({"-scan", "-save", "-exit", "-hide", ":" + project});
  first_scan.join();
  EXPECT_EQ(second.status, 3) << second.err;
  EXPECT_NE(second.err.find("is being scanned by another running copy"), std::string::npos) << second.err;
  // The refusal comes at once rather than after a wait for the first scan.
  EXPECT_LT(second.seconds, 3);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(ReadDataFiles(project).internal.at(""), 200);
}

TEST(CliFaults, MaxAddressesBoundsAnEndlessChainOfPages) {
  test::ScriptServer server([](const test::ScriptRequest& request) {
    const std::size_t at = request.target.find("page=");
    // The number after "page=" is parsed, 0 for the home page, and each page links n + 1, so the
    // chain never ends.
    const long n = at == std::string::npos ? 0 : std::atol(request.target.c_str() + at + 5);
    return Page("<html><body><a href=\"/list?page=" + std::to_string(n + 1) + "\">next</a></body></html>");
  });
  Sandbox box;
  const std::string project = box.WriteProject("endless.ini", server.base_url(), {"MaxAddresses=40"});
  const RunResult run = box.Run({"-scan", "-save", "-exit", "-hide", ":endless.ini"}, {}, std::chrono::seconds(60));
  EXPECT_EQ(run.status, 0) << run.err;
  const std::size_t recorded = ReadDataFiles(project).internal.size();
  std::printf("bounded chain: %zu addresses, %.1f s\n", recorded, run.seconds);
  // The chain is cut at exactly MaxAddresses, 40 addresses.
  EXPECT_EQ(recorded, 40u);
}

}  // namespace
}  // namespace velmora
