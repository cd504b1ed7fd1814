// Online validation against a mock service on loopback: how pages are sent, what is
// read from the answer, and what a scan keeps of it.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "crawler/scope/clean_link.h"
#include "crawler/session/links_fetcher.h"
#include "crawler/validation/validation_gate.h"
#include "crawler/validation/validation_requests.h"
#include "sitedata/uri_address.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"
#include "tests/crawler/http_test_support.h"
#include "tests/support/script_server.h"
#include "tests/support/temp_dir.h"

namespace velmora::test {
namespace {

// The error header is added only for a non-empty count, so a "Valid" verdict arrives without one.
ScriptResponse Verdict(const std::string& status, const std::string& errors) {
  ScriptResponse response;
  response.headers = {{"X-W3C-Validator-Status", status}};
  if (!errors.empty()) response.headers.emplace_back("X-W3C-Validator-Errors", errors);
  return response;
}

// Answers by the page named in the request (its address, or its posted text): "good"
// is valid, "bad" has 12 errors, "many" 300, "abort" is aborted, "slow" answers late,
// "garbled" gets bytes that are no HTTP answer and "dropped" a reset connection.
ScriptResponse ServiceAnswer(const ScriptRequest& request) {
  // Joining and decoding the target and the body lets one substring check find a page named by its
  // address in the query string or by its posted text. The checks run in order, and a text
  // matching none gets "Unknown".
  const std::string what = UriPercentDecode(request.target + " " + request.body);
  if (what.find("garbled") != std::string::npos) {
    ScriptResponse response;
    // The status line has letters in place of digits and the header lacks its colon, so neither is
    // a usable HTTP answer.
    response.raw = "HTTP/1.1 2OO fine\r\nX-W3C-Validator-Status Invalid\r\n\r\n";
    return response;
  }
  if (what.find("dropped") != std::string::npos) {
    ScriptResponse response = Verdict("Invalid", "4");
    response.body = "0123456789";
    response.reset_after_body_bytes = 0;
    // The raw reply stops inside a header name.
    response.raw = "HTTP/1.1 200 OK\r\nContent-Le";
    return response;
  }
  if (what.find("abort") != std::string::npos) return Verdict("Abort", "");
  if (what.find("many") != std::string::npos) return Verdict("Invalid", "300");
  if (what.find("bad") != std::string::npos) return Verdict("Invalid", "12");
  if (what.find("slow") != std::string::npos) {
    ScriptResponse response = Verdict("Invalid", "3");
    // Despite the 400 ms delay, this answer is still read as a count of 3.
    response.delay_before_ms = 400;
    return response;
  }
  if (what.find("good") != std::string::npos) return Verdict("Valid", "");
  return Verdict("Unknown", "9");
}

// Header names match in any case and the count is trimmed. "Abort" gives kValidationAborted even
// when a count is present. A non-numeric count, a missing count, a count without a status, or no
// headers at all each give kValidationNotValidated.
TEST(ValidationHeaders, OnlyAVerdictGivesACount) {
  struct Case {
    TkxNameValueList headers;
    int32_t errors;
  };
  const Case cases[] = {
      {{{"x-w3c-validator-status", "Invalid"}, {"X-W3C-Validator-Errors", " 17 "}}, 17},
      {{{"X-W3C-Validator-Status", "Valid"}}, 0},
      {{{"X-W3C-Validator-Status", "Abort"}, {"X-W3C-Validator-Errors", "3"}}, kValidationAborted},
      {{{"X-W3C-Validator-Status", "Invalid"}, {"X-W3C-Validator-Errors", "12a"}}, kValidationNotValidated},
      {{{"X-W3C-Validator-Status", "Invalid"}}, kValidationNotValidated},
      {{{"X-W3C-Validator-Errors", "0"}}, kValidationNotValidated},
      {{}, kValidationNotValidated},
  };
  // The expected value is printed so that failing rows can be told apart.
  for (const Case& c : cases) EXPECT_EQ(ValidationErrorsFromHeaders(c.headers), c.errors) << c.errors;
}

class ValidationServiceTest : public ::testing::Test {
 protected:
  // Zero pauses keep the gates from delaying the tests. Both gates reach the same mock, with CSS
  // requests under a "css/" prefix.
  ValidationServiceTest() {
    for (auto* controller : {&html_, &css_}) controller->SetPauses(0, 0);
    settings_.HtmlValidator = &html_;
    settings_.CssValidator = &css_;
    settings_.WebsiteValidationEnable = true;
    settings_.UserAgentID = "velmora-test";
  }
  // Members are built in declaration order, so the server exists before the gates read its
  // base_url.
  ScriptServer service_{ServiceAnswer};
  TkxValidationGate html_{service_.base_url()};
  TkxValidationGate css_{service_.base_url() + "css/"};
  TkxWebSiteLinksFetcher_Options settings_ = HttpTestOptions(TkxScannerEngine::HttpSocket);
};

TEST_F(ValidationServiceTest, RemotePagesArePassedByAddressAndAnswersGiveTheirCounts) {
  settings_.Username = "site-user";
  settings_.Password = "site-secret";
  settings_.LoginBasicAuthHeaders = true;
  struct Case {
    const char* page;
    int32_t html;
    std::optional<uint8_t> stored;
  };
  // The stored CSS count is a byte, so 300 is kept as 255. Abort, garbled and dropped answers
  // leave no stored value.
  for (const Case& c :
       {Case{"good", 0, 0}, Case{"bad", 12, 12}, Case{"many", 300, 255}, Case{"slow", 3, 3},
        Case{"abort", kValidationAborted, std::nullopt}, Case{"garbled", kValidationNotValidated, std::nullopt},
        Case{"dropped", kValidationNotValidated, std::nullopt}}) {
    const std::string page = std::string("http://www.example.test/") + c.page + ".html?a=1&b=2";
    EXPECT_EQ(ValidateHtml(page, settings_).Errors, c.html) << c.page;
    const ScriptRequest sent = service_.requests().back();
    EXPECT_EQ(sent.method, "HEAD");
    // A remote page is sent by HEAD with its full address percent-encoded into the uri parameter,
    // including its "?", "=" and "&".
    EXPECT_EQ(sent.target,
              "/check?uri=http%3A%2F%2Fwww.example.test%2F" + std::string(c.page) + ".html%3Fa%3D1%26b%3D2");
    EXPECT_EQ(sent.Header("Authorization"), "") << "the site's password went to the service";
    EXPECT_EQ(ValidatePageOnline(page, settings_).CssErrors, c.stored) << c.page;
    EXPECT_EQ(service_.requests().back().target.rfind("/css/css-validator/validator?uri=http%3A%2F%2F", 0), 0u);
  }
  // Every call gives its gate slot back, including calls whose answer was not a count.
  EXPECT_EQ(html_.ActiveRequests() + css_.ActiveRequests(), 0);
}

TEST_F(ValidationServiceTest, LocalPagesArePostedAsTheirText) {
  TempDir dir;
  dir.Write("bad.html", "<meta charset=utf-8><p>100% \xC3\xA9 & bad</p>");
  const std::string disk_page = PrepareRootAddress(dir.path().string(), TkxScannerEngine::Disk) + "bad.html";
  ScriptServer site([](const ScriptRequest&) {
    ScriptResponse page;
    page.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    page.body = "<p>good+page</p>";
    return page;
  });
  // A web scan never reads this computer's files; a scan of a folder does.
  EXPECT_EQ(ValidateHtml(disk_page, settings_).Errors, kValidationNotValidated);
  EXPECT_EQ(service_.request_count(), 0u);
  TkxWebSiteLinksFetcher_Options disk_scan = settings_;
  disk_scan.ScannerEngine = TkxScannerEngine::Disk;
  // With the disk engine, the file is read and posted as a fragment to /check, and its text "bad"
  // gives 12.
  EXPECT_EQ(ValidateHtml(disk_page, disk_scan).Errors, 12);
  ScriptRequest sent = service_.requests().back();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, "/check");
  EXPECT_EQ(sent.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(sent.body, "fragment=%3Cmeta%20charset%3Dutf-8%3E%3Cp%3E100%25%20%C3%A9%20%26%20bad%3C%2Fp%3E");

  // A page on the loopback site is also posted as its text. "+" becomes %2B, so it is not read as
  // a space, and "good" gives 0.
  EXPECT_EQ(ValidateHtml(site.base_url() + "page.html", settings_).Errors, 0);
  sent = service_.requests().back();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.body, "fragment=%3Cp%3Egood%2Bpage%3C%2Fp%3E");

  // A local page that cannot be read is not sent and not counted.
  const std::size_t before = service_.request_count();
  // A missing file and an unreachable port each give no count and send nothing.
  EXPECT_EQ(ValidateHtml(disk_page + ".missing", disk_scan).Errors, kValidationNotValidated);
  EXPECT_EQ(ValidateHtml("http://127.0.0.1:1/bad.html", settings_).Errors, kValidationNotValidated);
  EXPECT_EQ(service_.request_count(), before);
}

TEST_F(ValidationServiceTest, SwitchedOffOrStoppedControllersSendNothing) {
  // A limit of -1 on the HTML gate and a stopped CSS gate each block sending, leaving HtmlErrors
  // empty. With validation disabled, nothing is sent even once the CSS gate runs again.
  html_.SetLimit(-1);
  css_.SetStopped(true);
  EXPECT_EQ(ValidateHtml("http://www.example.test/bad.html", settings_).Errors, kValidationNotValidated);
  EXPECT_FALSE(ValidatePageOnline("http://www.example.test/bad.html", settings_).HtmlErrors);
  EXPECT_EQ(ValidateCss("http://www.example.test/bad.html", settings_).Errors, kValidationNotValidated);
  settings_.WebsiteValidationEnable = false;
  css_.SetStopped(false);
  EXPECT_FALSE(ValidatePageOnline("http://www.example.test/bad.html", settings_).CssErrors);
  EXPECT_EQ(service_.request_count(), 0u);
}

// The root's text names garbled.html, and the mock checks for "garbled" first. So the root, like
// garbled.html itself, is stored with 0, while many.html's 300 is stored as 255.
TEST_F(ValidationServiceTest, AScanStoresTheCountsOfPagesTheServiceJudged) {
  ScriptServer site([](const ScriptRequest& request) {
    ScriptResponse page;
    page.headers = {{"Content-Type", "text/html"}};
    if (request.target == "/") {
      page.body = "<a href='bad.html'>b</a><a href='many.html'>m</a><a href='garbled.html'>g</a>";
    } else {
      page.body = "<p>" + request.target.substr(1) + "</p>";
    }
    return page;
  });
  settings_.PathDelimiter = "/";
  settings_.RootAliases = {site.base_url()};
  settings_.StartPaths = {site.base_url()};
  settings_.MaxConnections = 2;
  settings_.ListDepthLevelPaths = -1;
  settings_.ScanDepthLevelPaths = -1;
  TkxWebSiteLinksFetcher session;
  session.SetOptions(settings_);
  session.StartFetch(false);

  std::map<std::string, std::pair<int, int>> counts;
  for (int32_t i = 0; i < session.InternalList().Count(); ++i) {
    const TkxUriInfo* record = session.InternalList().Record(i);
    // Every page of the site answered 200.
    EXPECT_EQ(ResponseIndexToCode(record->ResponseCode), 200) << record->GetFullAddress();
    counts[std::string(record->GetPathRelative())] = {record->ValidationErrors, record->ValidationErrorsCss};
  }
  const std::map<std::string, std::pair<int, int>> expected = {
      {"", {0, 0}}, {"bad.html", {12, 12}}, {"many.html", {255, 255}}, {"garbled.html", {0, 0}}};
  EXPECT_EQ(counts, expected);
  // Each page went once to each service; the answer to the garbled page was not a count.
  EXPECT_EQ(service_.request_count(), 8u);
  // An unreadable answer leaves the HTML gate running.
  EXPECT_FALSE(html_.Stopped());
}

}  // namespace
}  // namespace velmora::test
