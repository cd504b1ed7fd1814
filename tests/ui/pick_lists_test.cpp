/*
 * Checks three helpers behind the window's pick lists: the user agent list read from a file, menu
 * captions and the rule for enabling dictionary editing.
 */
#include "ui/pick_lists.h"

#include <gtest/gtest.h>

#include "project/project_options.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

TEST(PickLists, UserAgentListDropsCommentsAndDuplicatesAndEndsWithTheBuiltInAgents) {
  test::TempDir dir;
  // In the result, names are trimmed, the ";" comment, the repeated "Agent/1", blank lines and
  // "<DefaultApp>" do not appear, and the given default and the built-in browser agent come last.
  const auto file = dir.Write("user-agent.txt", "; a comment\n  Agent/1 \nAgent/2\nAgent/1\n<DefaultApp>\n\n");
  EXPECT_EQ(UserAgentPickList(file.string(), "Default/9"),
            (std::vector<std::string>{"Agent/1", "Agent/2", "Default/9", std::string(SystemBrowserUserAgent())}));
  // A missing file gives the two built-in values only.
  EXPECT_EQ(UserAgentPickList((dir.path() / "missing.txt").string(), "Default/9"),
            (std::vector<std::string>{"Default/9", std::string(SystemBrowserUserAgent())}));
}

TEST(PickLists, MenuCaptionsDoubleTheHotkeyMarker) {
  // Each '&' is doubled, so the marker shows as a literal character in a menu.
  EXPECT_EQ(MenuCaptionOf("A&B &&"), "A&&B &&&&");
}

TEST(PickLists, DictionaryEditIsEnabledOnlyForUserDictionariesOrNone) {
  const std::pair<const char*, bool> cases[] = {{"en-us--default--cpd.dic", false},
                                                {"/data/dict-words/en-us--custom-user.dic", true},
                                                {"EN-US--CUSTOM-USER.DIC", true},
                                                {"   ", true}};
  // Only the "--custom-user.dic" names, in either letter case, and blank text enable editing.
  for (const auto& [text, enabled] : cases) EXPECT_EQ(DictionaryEditEnabled(text), enabled) << text;
}

}  // namespace
}  // namespace velmora
