// The character set a saved page declares: the one its bytes are in, said once. A page
// that declares none gets UTF-8 when its bytes are valid UTF-8, else windows-1252; an
// ISO-8859-1 label over UTF-8 bytes is corrected rather than repeated.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crawler/session/links_fetcher.h"
#include "tests/crawler/minimal_settings.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_dir.h"

namespace velmora::test {
namespace {

struct CharsetCase {
  const char* file;
  std::string page;
  std::string declared;  // the charset the saved page declares (lower case)
  std::string bytes;     // text the saved page keeps byte for byte
};

const std::string kUtf8Text =
    "Gr\xC3\xB6\xC3\x9F"
    "e";  // "Größe"
const std::string kLatinText = "caf\xE9";

const std::vector<CharsetCase>& Cases() {
  static const std::vector<CharsetCase> cases = {
      {"utf8-undeclared.html", "<html><head><title>" + kUtf8Text + "</title></head><body></body></html>", "utf-8",
       kUtf8Text},
      {"latin-undeclared.html", "<html><head><title>" + kLatinText + "</title></head><body></body></html>",
       "windows-1252", kLatinText},
      {"utf8-labelled-latin.html",
       "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"></head><body>" +
           kUtf8Text + "</body></html>",
       "utf-8", kUtf8Text},
      {"html5-declared.html", "<html><head><meta charset=\"utf-8\"></head><body>" + kUtf8Text + "</body></html>",
       "utf-8", kUtf8Text},
      {"header-latin.html", "<html><head></head><body>" + kLatinText + "</body></html>", "iso-8859-1", kLatinText},
      {"no-head.html", "<body>" + kUtf8Text + "</body>", "utf-8", kUtf8Text},
  };
  return cases;
}

// Every "charset=" value a saved page carries, lower-cased.
std::vector<std::string> Declarations(const std::string& page) {
  std::vector<std::string> found;
  for (std::size_t at = page.find("charset="); at != std::string::npos; at = page.find("charset=", at + 1)) {
    std::size_t start = at + 8;
    if (start < page.size() && page[start] == '"') ++start;
    const std::size_t end = page.find_first_of("\";> ", start);
    std::string name = page.substr(start, end - start);
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    found.push_back(name);
  }
  return found;
}

TEST(CharsetCopyTest, ASavedPageDeclaresTheCharsetOfItsBytesOnce) {
  TempDir work;
  std::string home = "<html><head><meta charset=\"utf-8\"></head><body>";
  for (const CharsetCase& c : Cases()) {
    work.Write("site/" + std::string(c.file), c.page);
    home += "<a href=\"" + std::string(c.file) + "\">x</a>";
  }
  work.Write("site/index.html", home + "</body></html>");
  NginxServer nginx(work.path() / "site", "location = /header-latin.html { charset iso-8859-1; }\n");

  TkxWebSiteLinksFetcher_Options options = MinimalCrawlSettings();
  options.ScannerEngine = TkxScannerEngine::HttpSocket;
  options.PathDelimiter = "/";
  options.RootAliases = {nginx.base_url()};
  options.StartPaths = {nginx.base_url()};
  options.MaxConnections = 2;
  options.ListDepthLevelPaths = -1;
  options.ScanDepthLevelPaths = -1;
  options.ConnectTryCount = 1;
  options.ConnectTryWait = 0;
  options.SaveFilesPath = (work.path() / "copy").string() + "/";
  options.SaveFilesLinkConversion = "/";
  TkxWebSiteLinksFetcher session;
  session.SetOptions(options);
  session.StartFetch(false);

  for (const CharsetCase& c : Cases()) {
    const std::string saved = work.Read("copy/" + std::string(c.file));
    ASSERT_FALSE(saved.empty()) << c.file << " not saved";
    EXPECT_EQ(Declarations(saved), std::vector<std::string>{c.declared}) << c.file << "\n" << saved;
    EXPECT_NE(saved.find(c.bytes), std::string::npos) << c.file << " bytes changed\n" << saved;
  }
}

}  // namespace
}  // namespace velmora::test
