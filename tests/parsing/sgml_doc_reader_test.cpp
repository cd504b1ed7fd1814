/*
 * Tests TkxSgmlDocReader, a tolerant element reader over a string_view. InitElement prepares one
 * reusable TkxElementExCore, and each ReadElement call fills it with the element found from a byte
 * position. Result.Cursor then tells where the following read begins, and a negative ElementStart
 * means nothing was left. Helpers here turn an element into a one-line description and walk a
 * whole text with it. Later tests check recorded offsets, raw-text skipping to an end tag,
 * attribute lookup, SkipBareElements against a full walk over random texts, and NextWord's
 * splitting of running text.
 */
#include "parsing/sgml_doc_reader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace velmora {
namespace {

// A negative Start marks an absent span, which yields an empty string instead of a slice.
std::string Slice(std::string_view text, const TkxElementExSpan& span) {
  return span.Start < 0 ? std::string() : std::string(text.substr(span.Start, span.End - span.Start));
}

// One line per element: kind, name, attributes, body and how it was closed.
std::string Describe(std::string_view text, const TkxElementExCore& e) {
  std::string out;
  switch (e.Kind) {
    case TkxElementKind::ekText:
      return "text[" + Slice(text, e.Text) + "]";
    case TkxElementKind::ekStartTag:
      out = "start(" + Slice(text, e.Name) + ")";
      break;
    case TkxElementKind::ekEndTag:
      out = "end(" + Slice(text, e.Name) + ")";
      break;
    case TkxElementKind::ekDeclaration:
      out = "decl(" + Slice(text, e.Name) + ")[" + Slice(text, e.Declaration) + "]";
      break;
    case TkxElementKind::ekInstruction:
      out = "instr(" + Slice(text, e.Name) + ")[" + Slice(text, e.Instruction) + "]";
      break;
    case TkxElementKind::ekComment:
      out = "comment[" + Slice(text, e.Comment) + "]";
      break;
    case TkxElementKind::ekNone:
      return "none";
  }
  for (const TkxElementExAttrData& a : e.Attributes) {
    out.append(" ").append(TkxSgmlDocReader::AttributeName(text, a));
    // A negative SeparatorStart means the attribute has no "=", so only its name is printed, as
    // for "disabled".
    if (a.SeparatorStart >= 0) out += "=[" + TkxSgmlDocReader::AttributeValue(text, a) + "]";
  }
  if (!e.Closed) return out + " unclosed";
  // A closed element whose close offset is not on ">" was ended by a following "<" and is printed
  // as "cut".
  if (text[e.CloseOffset] != '>') return out + " cut";
  return out + (e.CloseStyle == kCloseStyleSlash ? " />" : " >");
}

// Reads from offset 0 until ElementStart turns negative. The loop fails and stops if Cursor does
// not advance, so a stuck reader cannot loop forever.
std::vector<std::string> ReadAll(std::string_view text) {
  std::vector<std::string> lines;
  TkxElementExCore element;
  TkxSgmlDocReader::InitElement(text, element);
  int32_t position = 0;
  for (;;) {
    // The same element object is reused, and each read overwrites it.
    TkxSgmlDocReader::ReadElement(text, position, element);
    if (element.Result.ElementStart < 0) break;
    lines.push_back(Describe(text, element));
    EXPECT_GT(element.Result.Cursor, position) << "no progress in " << text;
    if (element.Result.Cursor <= position) break;
    position = element.Result.Cursor;
  }
  return lines;
}

struct ReaderCase {
  std::string text;
  std::vector<std::string> elements;
};

TEST(SgmlDocReaderTest, ReadsElementsByTheForgivingRules) {
  // Each case lists the descriptions ReadAll produces, in order. For example, "1 < 2" yields "1 "
  // as text and then "2" as a tag name left unclosed at the end of the text. "< a>" shows that
  // blanks after "<" are skipped.
  const std::vector<ReaderCase> cases = {
      // Values: unquoted, quoted, with "<" and ">" inside, unclosed quotes.
      {"<a href=x.html>", {"start(a) href=[x.html] >"}},
      {"<a href=\"x.html\" / >", {"start(a) href=[x.html] />"}},
      {"<img src='a.png'/>", {"start(img) src=[a.png] />"}},
      {"<a href=\"x.html>next", {"start(a) href=[x.html] >", "text[next]"}},
      {"<a title=\"1<2>3\" href=y>", {"start(a) title=[1<2>3] href=[y] >"}},
      {"<a title=\"x<y>z>w", {"start(a) title=[x<y>z>w] unclosed"}},
      {"<input disabled checked = checked value= >", {"start(input) disabled checked=[checked] value=[] >"}},
      {"<p xml:lang=en data-x='1'>", {"start(p) xml:lang=[en] data-x=[1] >"}},
      // Stray bytes inside a tag are stepped over; "_" cannot start a name.
      {"<p _x=1>", {"start(p) x=[1] >"}},
      {"<a \"=/ href=x>", {"start(a) href=[x] >"}},
      // Cut-short and unclosed tags.
      {"<b <i>", {"start(b) cut", "start(i) >"}},
      {"</a foo>", {"end(a) unclosed", "text[foo>]"}},
      {"<a href=x", {"start(a) href=[x] unclosed"}},
      {"1 < 2", {"text[1 ]", "start(2) unclosed"}},
      {"< a>", {"start(a) >"}},
      // Comments.
      {"<!-- a -- b -->", {"comment[ a -- b ] >"}},
      {"<!---->", {"comment[] >"}},
      {"<!-- x --!>", {"comment[ x ] unclosed", "text[--!>]"}},
      {"<!-- x -- !-->", {"comment[ x -- !] >"}},
      {"<!-x->y", {"comment[x] >", "text[y]"}},
      {"<!-- open <p> to the end", {"comment[ open <p> to the end] unclosed"}},
      // Declarations and instructions.
      {"<?xml version=\"1.0\"?>", {"instr()[?xml version=\"1.0\"?] >"}},
      {"<!DOCTYPE html>", {"decl(DOCTYPE)[ html] >"}},
      {"<!>", {"decl()[] >"}},
      // Text runs: leading blanks skipped, trailing kept, blank-only stretches dropped.
      {"  <p>  hello  </p> \n", {"start(p) >", "text[hello  ]", "end(p) >"}},
      {" \t\r\n ", {}},
      {"", {}},
      // A zero byte ends the document.
      {std::string("<a>b\0<c>", 8), {"start(a) >", "text[b]"}},
      {std::string("<a href=\"x\0y\">", 14), {"start(a) href=[x] unclosed"}},
  };
  for (const ReaderCase& c : cases) {
    EXPECT_EQ(ReadAll(c.text), c.elements) << "text: " << c.text;
  }
}

// Offsets are zero-based bytes of "<a href = 'v' / >". The name "href" spans 3 to 7, with NameLast
// on its last byte, 6. The "=" is at 8, and the quote at 10 puts the value "v" at 11 to 12. The
// "/" is at 14 and the ">" at 16, and NextOffset is one past the ">".
TEST(SgmlDocReaderTest, RecordsOffsetsOfOpenerClosingAndAttributes) {
  const std::string text = "<a href = 'v' / >";
  TkxElementExCore e;
  TkxSgmlDocReader::InitElement(text, e);
  TkxSgmlDocReader::ReadElement(text, 0, e);
  ASSERT_EQ(e.Attributes.size(), 1u);
  const TkxElementExAttrData& a = e.Attributes[0];
  EXPECT_EQ(a.NameStart, 3);
  EXPECT_EQ(a.NameLast, 6);
  EXPECT_EQ(a.NameEnd, 7);
  EXPECT_EQ(a.SeparatorStart, 8);
  EXPECT_EQ(a.AfterSeparator, 9);
  EXPECT_EQ(a.ValueStart, 11);
  EXPECT_EQ(a.ValueEnd, 12);
  EXPECT_TRUE(a.Valid);
  EXPECT_EQ(e.OpenStart, 0);
  EXPECT_EQ(e.OpenMarker, 0);
  EXPECT_EQ(e.CloseMarker, 14);  // the "/"
  EXPECT_EQ(e.CloseOffset, 16);
  EXPECT_EQ(e.CloseStyle, kCloseStyleSlash);
  EXPECT_EQ(e.Result.ElementEnd, 16);
  EXPECT_EQ(e.Result.NextOffset, 17);
  EXPECT_TRUE(e.Result.Closed);

  // Cut short: closed at the byte before the "<", and the next read starts on it.
  const std::string cut = "<b <i>";
  // In "<b <i>" the blank at offset 2 closes "b". Cursor 3 makes the next read start on the second
  // "<".
  TkxSgmlDocReader::ReadElement(cut, 0, e);
  EXPECT_TRUE(e.Result.Closed);
  EXPECT_EQ(e.CloseOffset, 2);
  EXPECT_EQ(e.CloseMarker, 2);
  EXPECT_EQ(e.Result.Cursor, 3);

  // Unclosed: the element ends where reading stopped; the next read starts there.
  const std::string unclosed = "</a foo>";
  // In "</a foo>" the opener's marker is the "/" at 1. Reading stops on the blank at 3 after the
  // name, so "foo>" is left to be read as text.
  TkxSgmlDocReader::ReadElement(unclosed, 0, e);
  EXPECT_FALSE(e.Result.Closed);
  EXPECT_EQ(e.OpenMarker, 1);
  EXPECT_EQ(e.Result.ElementEnd, 3);
  EXPECT_EQ(e.Result.Cursor, 3);

  // A comment opener's marker is its last "-".
  const std::string comment = "<!--- x -->";
  // In "<!--- x -->" the third "-" at 4 is the opener's marker. The closer's first "-" is at 8 and
  // its ">" is at 10.
  TkxSgmlDocReader::ReadElement(comment, 0, e);
  EXPECT_EQ(e.OpenMarker, 4);
  EXPECT_EQ(e.CloseMarker, 8);
  EXPECT_EQ(e.CloseOffset, 10);
}

// Positions 3 and 10 are at or past the end of "<p>" and report no element, while a negative
// position reads from offset 0.
TEST(SgmlDocReaderTest, ReadingPastTheEndReportsNothing) {
  const std::string text = "<p>";
  TkxElementExCore e;
  TkxSgmlDocReader::InitElement(text, e);
  for (int32_t position : {3, 10, -5}) {
    TkxSgmlDocReader::ReadElement(text, position, e);
    if (position < 0) {
      EXPECT_EQ(e.Result.ElementStart, 0) << "a negative position reads from the start";
    } else {
      EXPECT_EQ(e.Result.ElementStart, -1);
      EXPECT_FALSE(e.Result.Valid);
      EXPECT_EQ(e.Result.Kind, TkxElementKind::ekNone);
    }
  }
}

// The skip looks only for the named end tag. A "<" in code, a quoted "</p>" and even a "</script>"
// inside a comment are passed over. It then matches "</SCRIPT >" regardless of case and with a
// blank before ">", and Cursor lands just after it. Searching for an end tag that is absent gives
// an invalid result with ElementStart -1.
TEST(SgmlDocReaderTest, SkipToEndTagFindsTheRawTextEnd) {
  const std::string text = "<script>if (a<b) s='</p>'; <!-- </script> --> go()</SCRIPT >after";
  TkxElementExCore e;
  TkxSgmlDocReader::InitElement(text, e);
  TkxSgmlDocReader::ReadElement(text, 0, e);
  const int32_t content_start = e.Result.NextOffset;
  TkxSgmlDocReader::SkipToEndTag(text, content_start, e, "script");
  ASSERT_TRUE(e.Result.Valid);
  EXPECT_EQ(e.Kind, TkxElementKind::ekEndTag);
  EXPECT_EQ(text.substr(content_start, e.Result.ElementStart - content_start),
            "if (a<b) s='</p>'; <!-- </script> --> go()");
  EXPECT_EQ(text.substr(e.Result.Cursor), "after");

  TkxSgmlDocReader::SkipToEndTag(text, content_start, e, "style");
  EXPECT_FALSE(e.Result.Valid);
  EXPECT_EQ(e.Result.ElementStart, -1);
}

// FindAttribute returns an index. "href" matches the exact "href" at 1 before the "HREF" at 0.
// "title" has no exact match, so the case-insensitive pass finds "Title" at 2. Values come back
// raw, with blanks and entities kept. An attribute without a value gives an empty string, while an
// absent one gives nullopt.
TEST(SgmlDocReaderTest, FindsAttributesExactlyFirstThenByLowerCase) {
  const std::string text = "<a HREF=one href=two Title=' raw &amp; ' hidden>";
  TkxElementExCore e;
  TkxSgmlDocReader::InitElement(text, e);
  TkxSgmlDocReader::ReadElement(text, 0, e);
  EXPECT_EQ(TkxSgmlDocReader::ElementName(text, e), "a");
  EXPECT_EQ(TkxSgmlDocReader::FindAttribute(text, e.Attributes, "href"), 1);
  EXPECT_EQ(TkxSgmlDocReader::FindAttribute(text, e.Attributes, "title"), 2);
  EXPECT_EQ(TkxSgmlDocReader::FindAttribute(text, e.Attributes, "src"), -1);
  EXPECT_EQ(TkxSgmlDocReader::GetAttributeValue(text, e.Attributes, "title"),
            std::optional<std::string>(" raw &amp; "));
  EXPECT_EQ(TkxSgmlDocReader::GetAttributeValue(text, e.Attributes, "hidden"), std::optional<std::string>(""));
  EXPECT_EQ(TkxSgmlDocReader::GetAttributeValue(text, e.Attributes, "src"), std::nullopt);

  const std::string upper = "<A HREF=one>";
  // With only "HREF" present, the lowercase comparison still finds it.
  TkxSgmlDocReader::ReadElement(upper, 0, e);
  EXPECT_EQ(TkxSgmlDocReader::GetAttributeValue(upper, e.Attributes, "href"), std::optional<std::string>("one"));
}

// `count` texts of up to 39 bytes drawn from `alphabet`, the same for the same seed.
std::vector<std::string> RandomTexts(unsigned seed, int count, std::string_view alphabet) {
  std::mt19937 random(seed);
  std::vector<std::string> texts;
  for (int round = 0; round < count; ++round) {
    // Each text is 0 to 39 bytes long.
    std::string text(random() % 40, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    texts.push_back(std::move(text));
  }
  return texts;
}

// Arbitrary bytes always read as a finite sequence of elements inside the text.
TEST(SgmlDocReaderTest, ArbitraryBytesAlwaysProgressWithinBounds) {
  // Taking sizeof minus 1 drops the literal's terminator but keeps the zero byte inside the
  // alphabet, so texts can hold zero bytes and bytes above 127.
  static constexpr char kAlphabet[] = "<>/!-?=\"' \tab_:\0\xC3\xA9";
  for (const std::string& text : RandomTexts(12345, 2000, std::string_view(kAlphabet, sizeof kAlphabet - 1))) {
    TkxElementExCore e;
    TkxSgmlDocReader::InitElement(text, e);
    int32_t position = 0;
    // Each read must advance Cursor by at least one byte, so a text of n bytes needs at most n
    // reads plus one that finds nothing. The check after the loop fails if the reader was still
    // producing elements.
    for (int step = 0; step <= static_cast<int>(text.size()); ++step) {
      TkxSgmlDocReader::ReadElement(text, position, e);
      if (e.Result.ElementStart < 0) break;
      ASSERT_GT(e.Result.Cursor, position) << text;
      ASSERT_LE(e.Result.Cursor, static_cast<int32_t>(text.size())) << text;
      ASSERT_LE(e.Result.ElementEnd, static_cast<int32_t>(text.size())) << text;
      for (const TkxElementExAttrData& a : e.Attributes) {
        ASSERT_LE(a.ValueEnd, static_cast<int32_t>(text.size())) << text;
      }
      position = e.Result.Cursor;
    }
    EXPECT_EQ(e.Result.ElementStart, -1) << "reading did not end: " << text;
  }
}

// The predicate handed to SkipBareElements returns true only for "a", matching the name != "a"
// rule in Bare below.
bool KeepsA(std::string_view lower_name) {
  return lower_name == "a";
}

std::string LowerName(std::string_view text, const TkxElementExCore& e) {
  std::string name = Slice(text, e.Name);
  // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// What SkipBareElements may pass over: text, end tags and "<name>" alone, unless named "a"
// or named by more than 16 bytes.
bool Bare(std::string_view text, const TkxElementExCore& e) {
  const std::string name = LowerName(text, e);
  // Names longer than 16 bytes are never passed over. In the walk texts the 26-letter start tag
  // and the 17-letter end tag stay listed, while the 16-letter one does not.
  const bool dropped = name != "a" && name.size() <= 16;
  switch (e.Kind) {
    case TkxElementKind::ekText:
      return true;
    case TkxElementKind::ekEndTag:
      return dropped;
    case TkxElementKind::ekStartTag:
      // A start tag qualifies only when ">" directly follows its name. "<p >", "<p/>" and "<p\n>"
      // all close elsewhere and stay listed.
      return dropped && e.Name.Valid && e.Closed && e.Attributes.empty() && e.CloseOffset == e.Name.End &&
             text[e.CloseOffset] == '>';
    default:
      return false;
  }
}

// Every element with its start, as read one by one; with `skip`, read only where
// SkipBareElements leads, and otherwise only those it may not pass over.
std::vector<std::string> Walk(std::string_view text, bool skip) {
  std::vector<std::string> lines;
  TkxElementExCore element;
  TkxSgmlDocReader::InitElement(text, element);
  for (int32_t position = 0;;) {
    // SkipBareElements returns the offset where reading resumes, past any run of bare elements.
    if (skip) position = TkxSgmlDocReader::SkipBareElements(text, position, KeepsA);
    TkxSgmlDocReader::ReadElement(text, position, element);
    // The walk stops when nothing is left or the reader makes no progress, so neither walk can
    // loop.
    if (element.Result.ElementStart < 0 || element.Result.Cursor <= position) break;
    if (skip || !Bare(text, element)) {
      // The start offset is printed so that both walks must also agree on where each kept element
      // begins.
      lines.push_back(std::to_string(element.Result.ElementStart) + " " + Describe(text, element));
    }
    position = element.Result.Cursor;
  }
  return lines;
}

TEST(SgmlDocReaderTest, SkippingBareElementsReadsTheOthersAsTheFullWalkDoes) {
  std::vector<std::string> texts = {
      "<HEAD><p>x</P></head><b>y</b><A>z</A >",
      "<a>1</a >2< b>3</ b foo='<a>'>4</b<a>5",
      "<p/><br><p >6<p\n>7<1>8<->9",
      "<abcdefghijklmnopqrstuvwxyz><ABCDEFGHIJKLMNOP>x</abcdefghijklmnopq>",
      "<!-- <p> --><p><!DOCTYPE html><?xml ?></p><a href=x>",
      std::string("<p>\0<a>", 7),
      std::string("</p\0<a>", 7),
      "text only",
      "<p",
      "</",
  };
  static constexpr char kAlphabet[] = "<>/!-?=\"' \tabA_:\0\xC3\xA9";
  for (std::string& text : RandomTexts(777, 5000, std::string_view(kAlphabet, sizeof kAlphabet - 1))) {
    texts.push_back(std::move(text));
  }
  // The fixed texts include uppercase names, zero bytes, long names and tags inside comments, and
  // 5000 seeded random texts are added.
  std::size_t passed_over = 0;
  for (const std::string& text : texts) {
    const std::vector<std::string> kept = Walk(text, false);
    EXPECT_EQ(Walk(text, true), kept) << "text: " << text;
    // ReadAll lists every element, so the difference from the kept list counts the bare ones. The
    // final check shows the comparison covered real skipping rather than walks that skip nothing.
    passed_over += ReadAll(text).size() - kept.size();
  }
  EXPECT_GT(passed_over, 5000u);  // the walks above did pass over elements
}

// Punctuation around a word is dropped, while an inner apostrophe, hyphen or dot is kept. "a--b"
// splits in two, "-lead" and "trail-" lose their hyphens, and "a.b." keeps only its inner dot. A
// zero byte ends the text.
TEST(SgmlDocReaderTest, NextWordSplitsRunningText) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"Hello, world... e-mail", {"Hello", "world", "e-mail"}},
      {"end. (x) a--b -lead trail- a.b. \"q\"", {"end", "x", "a", "b", "lead", "trail", "a.b", "q"}},
      {"don't stop: 3.5/ok?", {"don't", "stop", "3.5", "ok"}},
      {"  ,;:!?  ", {}},
      {std::string("one\0two", 7), {"one"}},
  };
  for (const auto& [text, expected] : cases) {
    std::vector<std::string> words;
    TkxWordCursor cursor;
    TkxWordBounds word;
    while (TkxSgmlDocReader::NextWord(text, cursor, word)) {
      words.push_back(text.substr(word.Start, word.End - word.Start));
      // After each word the cursor sits at the word's end, where the next search begins.
      ASSERT_EQ(cursor.Position, word.End);
    }
    EXPECT_EQ(words, expected) << text;
  }

  const std::string text = "again again";
  TkxWordCursor cursor;
  TkxWordBounds word;
  while (TkxSgmlDocReader::NextWord(text, cursor, word)) {
  }
  // Reset after the text is used up makes the next word start again at offset 0.
  cursor.Reset();
  ASSERT_TRUE(TkxSgmlDocReader::NextWord(text, cursor, word));
  EXPECT_EQ(word.Start, 0);
}

}  // namespace
}  // namespace velmora
