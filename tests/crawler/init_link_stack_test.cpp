// The init-link stack: a page's packed references come off one by one, the latest
// first, between the single items pushed before and after them.

#include "crawler/workers/init_link_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crawler/workers/work_items.h"

namespace velmora {
namespace {

// What came off the stack: an item's address, or "page:address kind repeats", with
// " guess" after a guess.
std::vector<std::string> Drain(TkxInitLinkStack& stack, const TkxUriInfo* page) {
  std::vector<std::string> taken;
  for (TkxInitLinkStack::Top top = stack.Pop(); !std::holds_alternative<std::monostate>(top); top = stack.Pop()) {
    if (auto* item = std::get_if<TkxUriInitLinkItem*>(&top)) {
      taken.push_back((*item)->Address);
    } else {
      const auto& reference = std::get<TkxInitLinkStack::PageReference>(top);
      EXPECT_EQ(reference.Page, page);
      taken.push_back("page:" + reference.Address + " " + std::to_string(static_cast<int>(reference.Kind)) + " " +
                      std::to_string(reference.Repeats) + (reference.Guess ? " guess" : ""));
    }
  }
  return taken;
}

TEST(InitLinkStack, PackedReferencesComeOffLatestFirstBetweenTheItems) {
  auto* page = reinterpret_cast<TkxUriInfo*>(0x1000);
  TkxUriInitLinkItem first;
  first.Address = "start.html";
  TkxUriInitLinkItem last;
  last.Address = "redirect.html";
  std::vector<TkxFoundLinks::Link> links(4);
  links[0] = {"a.html", TkxRelationKind::Link, 3, 0};
  links[1] = {"", TkxRelationKind::Link, 1, 0};
  links[2] = {"img/b.png", TkxRelationKind::Source, 1, 0, true};
  links[3] = {"a.html#x", TkxRelationKind::Link, 70000, 0};

  TkxInitLinkStack stack;
  EXPECT_TRUE(stack.IsEmpty());
  stack.Push(&first);
  stack.Push(std::make_unique<TkxPackedReferences>(page, links));
  stack.Push(std::make_unique<TkxPackedReferences>(page, std::vector<TkxFoundLinks::Link>{}));
  stack.Push(&last);
  const std::string link = std::to_string(static_cast<int>(TkxRelationKind::Link));
  const std::string source = std::to_string(static_cast<int>(TkxRelationKind::Source));
  EXPECT_EQ(Drain(stack, page),
            (std::vector<std::string>{"redirect.html", "page:a.html#x " + link + " 70000",
                                      "page:img/b.png " + source + " 1 guess", "page: " + link + " 1",
                                      "page:a.html " + link + " 3", "start.html"}));
  EXPECT_TRUE(stack.IsEmpty());
}

}  // namespace
}  // namespace velmora
