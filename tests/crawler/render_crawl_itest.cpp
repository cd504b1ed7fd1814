// A crawl of the script-pages site with and without rendering: the pages a script makes
// from JSON and the pictures that load on scroll are found, fetched and saved only with
// it, with their relations; a page that never settles is noted as a failed render and
// the scan ends all the same, with no browser left.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "crawler/render/page_renderer.h"
#include "crawler/session/links_fetcher.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"
#include "sitedata/uri_relation_lists.h"
#include "tests/crawler/http_test_support.h"
#include "tests/crawler/render_test_support.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

using RenderCrawlTest = ScriptPagesTest;

const char* const kScriptMade[] = {"products/one.html", "products/two.html", "products/three.html",
                                   "data/pages.json",   "lazy/first.png",    "lazy/second.png"};

struct Crawl {
  std::unique_ptr<TkxWebSiteLinksFetcher> session = std::make_unique<TkxWebSiteLinksFetcher>();
  TempDir copy;
};

void RunCrawl(Crawl& crawl, const std::string& root, bool render, int32_t page_limit_ms = 4000) {
  TkxWebSiteLinksFetcher_Options options = SiteCrawlOptions(root, TkxScannerEngine::HttpSocket, 2);
  options.SaveFilesPath = crawl.copy.path().string() + "/";
  options.SaveFilesLinkConversion = "\\";
  options.CollectWebsiteDataExAllRefs = true;  // the relations, checked below
  options.RenderScripts = render;
  options.RenderPageLimitMs = page_limit_ms;
  crawl.session->SetOptions(options);
  crawl.session->StartFetch(false);
}

const TkxUriInfo* Find(TkxWebSiteLinksFetcher& session, const std::string& relative) {
  TkxUriList& list = session.InternalList();
  for (int32_t i = 0; i < list.Count(); ++i) {
    if (list.Record(i)->GetPathRelative() == relative) return list.Record(i);
  }
  return nullptr;
}

// Whether `from` is among the records of `list`.
bool Lists(const std::unique_ptr<TkxUriInfo_DoneToBy_List>& list, const TkxUriInfo* from) {
  if (!list) return false;
  for (int32_t i = 0; i < list->Count(); ++i) {
    if (list->RecordAt(i) == from) return true;
  }
  return false;
}

TEST_F(RenderCrawlTest, OnlyTheRenderFindsWhatScriptsMake) {
  for (const bool render : {false, true}) {
    SCOPED_TRACE(render ? "rendered" : "not rendered");
    Crawl crawl;
    RunCrawl(crawl, site_->base_url(), render);
    TkxWebSiteLinksFetcher& session = *crawl.session;
    for (const char* made : kScriptMade) {
      const TkxUriInfo* record = Find(session, made);
      EXPECT_EQ(record != nullptr, render) << made;
      if (record == nullptr) continue;
      EXPECT_EQ(record->ResponseCode, ResponseCodeToIndex(200)) << made;
      EXPECT_TRUE(fs::is_regular_file(crawl.copy.path() / made)) << made << " is not saved";
    }
    if (!render) {
      EXPECT_TRUE(session.RenderNotes().empty());
      continue;
    }
    const TkxUriInfo* app = Find(session, "app.html");
    const TkxUriInfo* lazy = Find(session, "lazy.html");
    ASSERT_NE(app, nullptr);
    ASSERT_NE(lazy, nullptr);
    // The links a script wrote are the page's links; what it fetched, its sources.
    const TkxUriInfo* one = Find(session, "products/one.html");
    ASSERT_TRUE(one->Extension != nullptr);
    EXPECT_TRUE(Lists(one->Extension->LinkedFrom, app));
    const TkxUriInfo* json = Find(session, "data/pages.json");
    ASSERT_TRUE(json->Extension != nullptr);
    EXPECT_TRUE(Lists(json->Extension->SourcedFrom, app));
    const TkxUriInfo* picture = Find(session, "lazy/first.png");
    ASSERT_TRUE(picture->Extension != nullptr);
    EXPECT_TRUE(Lists(picture->Extension->SourcedFrom, lazy));

    // Every analysed internal page was rendered once, pages the script made included.
    const std::vector<TkxRenderNote> notes = session.RenderNotes();
    const auto note_of = [&](const std::string& path) {
      const auto found = std::find_if(notes.begin(), notes.end(),
                                      [&](const TkxRenderNote& note) { return note.Address == Url(path); });
      return found == notes.end() ? TkxRenderNote{} : *found;
    };
    EXPECT_EQ(notes.size(), 7u) << "index, app, lazy, loop and the three products";
    EXPECT_TRUE(note_of("app.html").Rendered) << note_of("app.html").Failure;
    EXPECT_EQ(note_of("app.html").OnlyRenderFound, 4) << "three pages and their JSON";
    EXPECT_EQ(note_of("lazy.html").OnlyRenderFound, 2);
    EXPECT_TRUE(note_of("products/one.html").Rendered);
    EXPECT_EQ(note_of("products/one.html").OnlyRenderFound, 0);
    const TkxRenderNote loop = note_of("loop.html");
    EXPECT_EQ(loop.Address, Url("loop.html"));
    EXPECT_FALSE(loop.Rendered);
    EXPECT_NE(loop.Failure.find("did not settle"), std::string::npos) << loop.Failure;
    // The page itself is still recorded and saved as the server sent it.
    const TkxUriInfo* loop_record = Find(session, "loop.html");
    ASSERT_NE(loop_record, nullptr);
    EXPECT_EQ(loop_record->ResponseCode, ResponseCodeToIndex(200));
  }
  ExpectNoBrowserLeft(-1);
}

TEST_F(RenderCrawlTest, AStoppedScanEndsItsBrowserAtOnce) {
  Crawl crawl;
  std::atomic<int> group{-1};
  std::chrono::steady_clock::time_point stopped;
  std::thread stopper([&] {
    // Renders under way when the stop comes: the busy page would hold its tab for a minute.
    while (crawl.session->RenderNotes().size() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    group = crawl.session->Renderer()->BrowserProcessGroup();
    stopped = std::chrono::steady_clock::now();
    crawl.session->StopFetch();
  });
  RunCrawl(crawl, site_->base_url(), true, 60000);
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(10));
  EXPECT_GT(group.load(), 0);
  ExpectNoBrowserLeft(group);
}

}  // namespace
}  // namespace velmora::test
