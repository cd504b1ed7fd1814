// A page's found references: each distinct text of a kind once, with its repeat count,
// in the order of its latest naming.

#include "crawler/workers/found_links.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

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
  EXPECT_TRUE(found.Empty());
  found.Add("a.html", TkxRelationKind::Link);
  ASSERT_EQ(found.Take().size(), 1u) << "a taken collection starts afresh";
}

}  // namespace
}  // namespace velmora
