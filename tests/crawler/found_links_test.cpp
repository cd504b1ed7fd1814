// A page's found references: each distinct text of a kind once, with its repeat count,
// in the order of its latest naming.

#include "crawler/workers/found_links.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Six additions give four links. "a.html" as Link is named twice, and "A.html" stays apart because
// texts compare with case. The Source naming of "a.html" comes before its Link entry because that
// entry's latest naming is the fourth addition. "b.html" ends the list because it is the last one
// named again.
TEST(FoundLinks, RepeatsAreCountedPerKindAndTextAndOrderedByTheLatestNaming) {
  TkxFoundLinks found;
  found.Add("a.html", TkxRelationKind::Link);
  found.Add("b.html", TkxRelationKind::Link);
  found.Add("a.html", TkxRelationKind::Source);
  found.Add("a.html", TkxRelationKind::Link);
  found.Add("A.html", TkxRelationKind::Link);
  found.Add("b.html", TkxRelationKind::Link);

  struct Expected {
    const char* address;
    TkxRelationKind kind;
    int32_t repeats;
  };
  const Expected expected[] = {{"a.html", TkxRelationKind::Source, 1},
                               {"a.html", TkxRelationKind::Link, 2},
                               {"A.html", TkxRelationKind::Link, 1},
                               {"b.html", TkxRelationKind::Link, 2}};
  const std::vector<TkxFoundLinks::Link> links = found.Take();
  ASSERT_EQ(links.size(), std::size(expected));
  for (std::size_t i = 0; i < links.size(); ++i) {
    EXPECT_EQ(links[i].Address, expected[i].address) << i;
    EXPECT_EQ(links[i].Kind, expected[i].kind) << i;
    EXPECT_EQ(links[i].Repeats, expected[i].repeats) << i;
  }
  // Take leaves the collection empty, and later additions start a new list rather than joining the
  // taken one.
  EXPECT_TRUE(found.Empty());
  found.Add("a.html", TkxRelationKind::Link);
  ASSERT_EQ(found.Take().size(), 1u) << "a taken collection starts afresh";
}

// The third argument bounds the text compared. With 6, the first, third and fourth Link additions
// all keep "x.html" and merge into one link, which keeps "x.html#a" with 3 repeats. "x.html#c"
// differs in kind, and "x.htm#d", cut at 5, differs in key. "y.html" leads because it was last
// named before the merged link.
TEST(FoundLinks, TextsAgreeingOnTheirKeyAreOneLinkWithTheFirstText) {
  TkxFoundLinks found;
  found.Add("x.html#a", TkxRelationKind::Link, 6);
  found.Add("y.html", TkxRelationKind::Link);
  found.Add("x.html", TkxRelationKind::Link, 6);
  found.Add("x.html#b", TkxRelationKind::Link, 6);
  found.Add("x.html#c", TkxRelationKind::Source, 6);
  found.Add("x.htm#d", TkxRelationKind::Link, 5);
  const std::vector<TkxFoundLinks::Link> links = found.Take();
  ASSERT_EQ(links.size(), 4u);
  EXPECT_EQ(links[0].Address, "y.html");
  EXPECT_EQ(links[1].Address, "x.html#a");
  EXPECT_EQ(links[1].Repeats, 3);
  EXPECT_EQ(links[2].Address, "x.html#c");
  EXPECT_EQ(links[3].Address, "x.htm#d");
}

// The fourth argument marks a naming as a guess; npos as the third argument leaves the whole text
// compared.
TEST(FoundLinks, ALinkStaysAGuessOnlyWhileEveryNamingIsOne) {
  TkxFoundLinks found;
  found.Add("g.png", TkxRelationKind::Source, std::string_view::npos, true);
  found.Add("g.png", TkxRelationKind::Source, std::string_view::npos, true);
  found.Add("both.png", TkxRelationKind::Source, std::string_view::npos, true);
  found.Add("both.png", TkxRelationKind::Source);
  found.Add("both.png", TkxRelationKind::Source, std::string_view::npos, true);
  found.Add("real.png", TkxRelationKind::Source);
  const std::vector<TkxFoundLinks::Link> links = found.Take();
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0].Address, "g.png");
  EXPECT_TRUE(links[0].Guess);
  EXPECT_EQ(links[1].Address, "both.png");
  EXPECT_FALSE(links[1].Guess) << "the page names it for certain once";
  EXPECT_EQ(links[2].Address, "real.png");
  EXPECT_FALSE(links[2].Guess);
}

}  // namespace
}  // namespace velmora
