// A crawl of a copy of a site in a folder follows the references its pages hold.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "crawler/options/crawl_state.h"
#include "crawler/session/links_fetcher.h"
#include "session_test_support.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"

namespace velmora {
namespace {

using ::testing::IsSupersetOf;
using ::testing::UnorderedElementsAre;

// std::filesystem::canonical throws when the fixture folder is missing, so a missing site stops
// the tests before any crawl runs.
const std::string kSite =
    std::filesystem::canonical(std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/fixtures/crawler/analysis/site")
        .string();

using Targets = std::set<std::string>;

// Relative parts of the internal records a relation list of `page` names.
Targets RelativesOf(const TkxUriInfo_DoneToBy_List* list) {
  Targets targets;
  // A null list, meaning the record has no relations of that kind, gives an empty set; a target
  // named twice collapses into one entry.
  if (list == nullptr) return targets;
  for (int32_t i = 0; i < list->Count(); ++i) targets.emplace(list->RecordAt(i)->GetPathRelative());
  return targets;
}

// Runs a whole crawl in its constructor, then maps each internal record's relative path to the
// record. The accessors read only that map; the pointers come from the internal list of session_,
// which lives as long as this object.
class SiteCrawl {
 public:
  explicit SiteCrawl(int connections) {
    TkxWebSiteLinksFetcher_Options options = test::DiskCrawlOptions(kSite, connections);
    root_ = options.RootAliases.front();
    options.StartPaths = {root_ + "index.html"};  // no folder listing: only references lead on
    options.SearchLinksAllTags = true;
    options.SearchLinksFormTags = true;
    options.SearchLinksJavascript = true;
    options.SearchLinksJavascriptEx = true;
    options.RobotsLinkObeyCanonical = true;
    options.StoreContentTitles = true;
    session_.SetOptions(options);
    // The internal list is read right after StartFetch returns; every check below assumes the
    // crawl is over by then.
    session_.StartFetch(false);
    const TkxUriList& list = session_.InternalList();
    for (int32_t i = 0; i < list.Count(); ++i)
      records_[std::string(list.Record(i)->GetPathRelative())] = list.Record(i);
  }

  const TkxUriInfo* Record(const std::string& relative) const {
    const auto found = records_.find(relative);
    return found == records_.end() ? nullptr : found->second;
  }
  Targets Relatives() const {
    Targets all;
    for (const auto& [relative, record] : records_) all.insert(relative);
    return all;
  }
  // These dereference the record and its Extension without checks, so they are only for relative
  // paths that Record finds.
  Targets LinksOf(const std::string& relative) const { return RelativesOf(Record(relative)->Extension->LinksTo.get()); }
  Targets SourcesOf(const std::string& relative) const {
    return RelativesOf(Record(relative)->Extension->SourcesTo.get());
  }
  // A missing redirect gives "(none)", so the failure shows as a readable mismatch instead of a
  // null dereference.
  std::string RedirectOf(const std::string& relative) const {
    const TkxUriInfo* target = Record(relative)->Extension->RedirectedTo;
    return target == nullptr ? "(none)" : std::string(target->GetPathRelative());
  }

 private:
  TkxWebSiteLinksFetcher session_;
  std::string root_;
  std::map<std::string, const TkxUriInfo*> records_;
};

TEST(AnalysisSiteCrawl, FollowsLinksSourcesFramesRedirectsFormsScriptsAndStyleSheets) {
  // The same checks run for both connection counts; SCOPED_TRACE tags each failure with the count
  // that produced it.
  for (int connections : {0, 4}) {
    SCOPED_TRACE(connections);
    SiteCrawl crawl(connections);
    const std::string cafe = "caf\xC3\xA9.html";  // found in a windows-1252 page, kept as UTF-8
    EXPECT_THAT(crawl.Relatives(),
                IsSupersetOf(std::vector<std::string>{
                    "index.html", "about.html", "old.html", "frames.html", cafe, "popup.html", "menu.html", "main.html",
                    "ad.html", "style.css", "print.css", "app.js", "win.html", "img/logo.gif", "img/bg.gif"}));
    // The start paths hold only index.html, so a file that no page references gets no record.
    EXPECT_EQ(crawl.Record("orphan.html"), nullptr);
    for (const char* relative : {"index.html", "about.html", "style.css", "img/bg.gif", "win.html"}) {
      ASSERT_NE(crawl.Record(relative), nullptr) << relative;
      EXPECT_TRUE(HasCrawlState(crawl.Record(relative)->CrawlState, kCrawlStateAnalysisReferencesDone)) << relative;
    }

    // Targets are compared with their queries, so the two search.html addresses that differ only
    // in the value of "all" count as two links.
    EXPECT_THAT(crawl.LinksOf("index.html"), UnorderedElementsAre("about.html", "old.html", "frames.html", cafe,
                                                                  "search.html?q=x&all=", "search.html?q=x&all=on"));
    EXPECT_THAT(crawl.SourcesOf("index.html"),
                UnorderedElementsAre("style.css", "app.js", "img/logo.gif", "popup.html"));
    EXPECT_THAT(crawl.SourcesOf("style.css"), UnorderedElementsAre("print.css", "img/bg.gif"));
    EXPECT_THAT(crawl.SourcesOf("app.js"), UnorderedElementsAre("win.html"));
    EXPECT_THAT(crawl.LinksOf("frames.html"), UnorderedElementsAre("menu.html", "main.html"));
    EXPECT_THAT(crawl.SourcesOf("frames.html"), UnorderedElementsAre("menu.html", "main.html", "ad.html"));
    EXPECT_THAT(crawl.LinksOf(cafe), UnorderedElementsAre("index.html"));

    EXPECT_EQ(crawl.RedirectOf("about.html"), "index.html");  // meta refresh
    EXPECT_TRUE(HasCrawlState(crawl.Record("about.html")->CrawlState, kCrawlStateMetaRefreshSeen));
    // RedirectedTo holds one step: old.html names about.html, not the index.html that about.html
    // leads on to.
    EXPECT_EQ(crawl.RedirectOf("old.html"), "about.html");  // the first canonical link only
    EXPECT_TRUE(HasCrawlState(crawl.Record("old.html")->CrawlState, kCrawlStateCanonicalSeen));

    // Titles are stored only because StoreContentTitles is set above; both are compared as UTF-8,
    // including the one from the windows-1252 page.
    EXPECT_EQ(crawl.Record("index.html")->GetTitle(), "Caf\xC3\xA9 home");
    EXPECT_EQ(crawl.Record(cafe)->GetTitle(), "Caf\xC3\xA9");
  }
}

}  // namespace
}  // namespace velmora
