// Forms: field groups, radio merging and the sorted combinations of GET addresses.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analysis_test_support.h"
#include "crawler/analysis/form_combinations.h"

namespace velmora {
namespace {

using test::AnalyzedPage;
using test::LinkRef;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Turns form markup into GET addresses and checks them: FormLinks analyses a fresh AnalyzedPage
// with form search on, so no settings carry over between cases. One test drives TkxFormFields
// directly to see how radio values are merged into groups. Another feeds Combinations thirty
// groups to check its cap.
std::vector<test::FoundReference> FormLinks(std::string_view html) {
  AnalyzedPage page;
  page.options.SearchLinksFormTags = true;
  return page.Html(html);
}

// Submit and reset inputs add no parameter. The checkbox offers the empty and the on value and the
// select one value per option, so 2 x 2 = 4 addresses, sorted so that "c=" comes before "c=on".
TEST(AnalysisForms, CombinationsTakeOneAlternativePerGroupInSortedOrder) {
  EXPECT_THAT(FormLinks(R"(<form action="search.php"><input type="text" name="q" value="x">
<input type="checkbox" name="c"><select name="s"><option value="1">one<option value="2">two</select>
<input type="submit" name="go" value="Go"><input type="reset" name="r"></form>)"),
              ElementsAre(LinkRef("search.php?q=x&c=&s=1"), LinkRef("search.php?q=x&c=&s=2"),
                          LinkRef("search.php?q=x&c=on&s=1"), LinkRef("search.php?q=x&c=on&s=2")));
}

TEST(AnalysisForms, RadioButtonsOfOneNameFormOneGroup) {
  TkxFormFields fields;
  fields.Begin("f.php", "GET");
  fields.AddRadio("r", "1");
  fields.AddField("q", "x");
  fields.AddRadio("r", "2");
  fields.AddRadio("r", "2");
  // The repeated r=2 is kept only once. The merged radio group comes after the plain field's group
  // and lists its values newest first.
  fields.MergeRadioGroups();
  EXPECT_THAT(fields.Groups(), ElementsAre(ElementsAre("q=x"), ElementsAre("r=2", "r=1")));

  // Through the page analysis the addresses come out sorted, with q ahead of r as in the group
  // order.
  EXPECT_THAT(FormLinks(R"(<form action="f.php"><input type="radio" name="r" value="1">
<input name="q" value="x"><input type="radio" name="r" value="2"></form>)"),
              ElementsAre(LinkRef("f.php?q=x&r=1"), LinkRef("f.php?q=x&r=2")));
}

TEST(AnalysisForms, EmptyFormsAndUnacceptedMethods) {
  struct Case {
    const char* html;
    std::vector<test::FoundReference> expected;
  } cases[] = {
      {R"(<form action="only.php"></form>)", {LinkRef("only.php")}},
      {R"(<form action="sel.php"><select name="s"></select></form>)", {}},
      // An option without a value offers the empty one.
      {R"(<form action="o.php"><select name="s"><option>one<OPTION value="2">two</select></form>)",
       {LinkRef("o.php?s="), LinkRef("o.php?s=2")}},
      // Fields of a form whose method is neither GET nor POST are not collected.
      {R"(<form action="put.php" method="PUT"><input name="q" value="x"></form>)", {LinkRef("put.php")}},
      {R"(<form action="b.php" method=" Post "><button name="b" value="1">B</button></form>)", {LinkRef("b.php?b=1")}},
      // An action with a query of its own takes the fields as further parameters.
      {R"(<form action="q.php?lang=en"><input name="q" value="x"></form>)", {LinkRef("q.php?lang=en&q=x")}},
      // Fields outside any form and a stray end tag give nothing.
      {R"(<input name="q" value="x"></form>)", {}},
  };
  // A form without fields still gives its bare action, but a select without options gives no
  // address at all. The method is compared after trimming and ignoring case, so " Post " is
  // accepted.
  for (const Case& c : cases) EXPECT_EQ(FormLinks(c.html), c.expected) << c.html;
}

TEST(AnalysisForms, FormsNeedTheSettingAndAreNotFollowedUnderNofollow) {
  const char* html = R"(<form action="s.php"><input name="q" value="x"></form>)";
  AnalyzedPage page;
  // Without SearchLinksFormTags the form is not read at all.
  EXPECT_THAT(page.Html(html), IsEmpty());
  page.options.SearchLinksFormTags = true;
  page.options.RobotsMetaObeyNoFollow = true;
  // An obeyed robots nofollow in the head suppresses the form address as well.
  EXPECT_THAT(page.Html(std::string(R"(<head><meta name="robots" content="nofollow"></head>)") + html), IsEmpty());
}

TEST(AnalysisForms, ManyFieldsCannotFloodTheScan) {
  TkxDynCStringsArray groups;
  // Thirty groups of two values would give 2^30 combinations. Combinations must stop at
  // kMaxFormCombinations, and its result must still be sorted and free of duplicates.
  for (int i = 0; i < 30; ++i) groups.push_back({"c" + std::to_string(i) + "=", "c" + std::to_string(i) + "=on"});
  const std::vector<std::string> combinations = TkxFormFields::Combinations(groups);
  EXPECT_EQ(combinations.size(), TkxFormFields::kMaxFormCombinations);
  EXPECT_TRUE(std::is_sorted(combinations.begin(), combinations.end()));
  EXPECT_EQ(std::set<std::string>(combinations.begin(), combinations.end()).size(), combinations.size());
}

}  // namespace
}  // namespace velmora
