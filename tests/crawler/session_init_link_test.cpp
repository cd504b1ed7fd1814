// The first step of InitLink: which cleaned addresses are dropped before the links map
// and the lists are asked, and which are listed as non-HTTP addresses.

#include <gtest/gtest.h>

#include <string>

#include "crawler/session/init_link_steps.h"
#include "tests/crawler/minimal_settings.h"

namespace velmora {
namespace {

// Each case sets exactly one of the clean data's Internal, External and Other flags from this
// value.
enum class Where { Internal, External, Other };

// Each row sets four settings and the clean data of one address, then expects whether ClassifyLink
// keeps it and whether it is listed as a non-HTTP address.
TEST(InitLinkClassify, DropsWhatNoListWantsAndMarksNonHttpAddresses) {
  struct Case {
    const char* what;
    Where where;
    std::string address;
    TkxRelationKind kind;
    bool traps;         // IgnoreDynamicCircular
    int32_t max_chars;  // IgnorePathsCharsCount
    bool all_external;  // CollectWebsiteDataExAllCats
    bool save_files;    // SaveFilesPath set
    bool kept;
    bool non_http;
  };
  // The root is 20 characters, so the length-limit rows set a limit of 28. With "abc.html", the
  // whole address is exactly 28 characters and is kept. With "abcd.html", it is 29 and is dropped.
  const std::string root = "http://site.example/";
  // A limit of 0 keeps the first row, so 0 sets no length limit. External links are kept only when
  // all external data is collected. External sources are kept when a copy is saved. Mail and FTP
  // addresses are kept as non-HTTP, and script text is dropped even with external collection on.
  const Case cases[] = {
      {"internal page", Where::Internal, root + "a/page.html", TkxRelationKind::Link, true, 0, false, false, true,
       false},
      {"repeated folder, traps ignored", Where::Internal, root + "a/a/a/x.html", TkxRelationKind::Link, true, 0, false,
       false, false, false},
      {"repeated folder, traps followed", Where::Internal, root + "a/a/a/x.html", TkxRelationKind::Link, false, 0,
       false, false, true, false},
      {"at the length limit", Where::Internal, root + "abc.html", TkxRelationKind::Link, false,
       static_cast<int32_t>(root.size() + 8), false, false, true, false},
      {"over the length limit", Where::Internal, root + "abcd.html", TkxRelationKind::Link, false,
       static_cast<int32_t>(root.size() + 8), false, false, false, false},
      {"length limit is for internal addresses", Where::External, "http://other.example/abcdefghijklmnop.html",
       TkxRelationKind::Link, false, 10, true, false, true, false},
      {"external link, not collected", Where::External, "http://other.example/", TkxRelationKind::Link, false, 0, false,
       true, false, false},
      {"external link, collected", Where::External, "http://other.example/", TkxRelationKind::Link, false, 0, true,
       false, true, false},
      {"external source of a saved copy", Where::External, "http://cdn.example/a.png", TkxRelationKind::Source, false,
       0, false, true, true, false},
      {"external source, nothing saved", Where::External, "http://cdn.example/a.png", TkxRelationKind::Source, false, 0,
       false, false, false, false},
      {"mail address", Where::Other, "mailto:info@site.example", TkxRelationKind::Link, false, 0, false, false, true,
       true},
      {"FTP address", Where::Other, "ftp://files.example/a.zip", TkxRelationKind::Link, false, 0, false, false, true,
       true},
      {"script text", Where::Other, "javascript:open()", TkxRelationKind::Link, false, 0, true, false, false, false},
  };
  for (const Case& c : cases) {
    TkxWebSiteLinksFetcher_Options settings = test::MinimalCrawlSettings();
    settings.IgnoreDynamicCircular = c.traps;
    settings.IgnorePathsCharsCount = c.max_chars;
    settings.CollectWebsiteDataExAllCats = c.all_external;
    // Any non-empty folder name counts as saving a copy; the folder itself is never used here.
    if (c.save_files) settings.SaveFilesPath = "/copy";
    TkxCleanLinkData clean;
    clean.Base = root;
    clean.Address = c.address;
    clean.Internal = c.where == Where::Internal;
    clean.External = c.where == Where::External;
    clean.Other = c.where == Where::Other;
    // Only internal addresses get a root and a relative part, the relative part being the address
    // with the root cut off.
    if (clean.Internal) {
      clean.RootPart = root;
      clean.RelativePart = c.address.substr(root.size());
    }
    const TkxLinkClass link = ClassifyLink(settings, clean, c.kind);
    EXPECT_EQ(link.Kept, c.kept) << c.what;
    EXPECT_EQ(link.NonHttp, c.non_http) << c.what;
  }
}

}  // namespace
}  // namespace velmora
