// The reader's tolerance: both name forms in either mode, missing elements, gated
// blocks, entries that cannot be resolved, missing or broken files, large items, and
// the writer's atomic replacement of a file.

#include "sitedata/data_file_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ini_file.h"
#include "foundation/text_mode.h"
#include "sitedata/data_file_output.h"
#include "sitedata/data_file_set.h"
#include "sitedata/data_file_writer.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"
#include "tests/sitedata/data_file_sample.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

// Folder of stored reference data files inside the source tree; VELMORA_SOURCE_DIR has to be
// defined by the build for this to compile.
const std::filesystem::path kGoldenFolder = std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/fixtures/sitedata";

// Builds the text of a minimal core file: XML header with CRLF, a fast element of T, a structure
// block holding the ID counter `kidi` and the root path, and the given items inside an items
// element whose c attribute is always 3, however many items are passed.
std::string CoreFile(std::string_view root, std::string_view items, uint32_t kidi = 0) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<data><meta><fast>T</fast></meta><structure><kidi>" +
         std::to_string(kidi) + "</kidi><rootpath>" + std::string(root) + "</rootpath></structure><items c=\"3\">" +
         std::string(items) + "</items></data>";
}

// Builds an extended file the same way but with no structure block, so only relation and summary
// blocks reach the lists; its items element always carries c="2".
std::string ExtendedFile(std::string_view items) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<data><meta><fast>T</fast></meta><items c=\"2\">" +
         std::string(items) + "</items></data>";
}

// An internal and an external list read from core files, with their ID indexes.
class TwoLists {
 public:
  // Reads both core files in fast mode, with no indexes and no progress callback, then sorts each
  // list and builds its ID index. Extended files read later resolve their kid and k values through
  // `indexes`.
  TwoLists(const test::TempDir& dir, const std::string& internal_items, const std::string& external_items) {
    // Both lists own the records the reader creates for them.
    internal.OwnsRecords = external.OwnsRecords = true;
    ReadDataFile(internal, dir.Write("in.xml", CoreFile("http://h/", internal_items)), true, nullptr, nullptr);
    // The external core file has an empty root path, so each external item's pathrela holds its
    // whole address.
    ReadDataFile(external, dir.Write("ex.xml", CoreFile("", external_items)), true, nullptr, nullptr);
    // The compare modes and sorting are set before the ID indexes are built and before any lookup
    // through PathIndex.
    internal.SetCompareMode(kUriCompareStructure);
    internal.SetSorted(true);
    external.SetCompareMode(kUriCompareAddressExtern);
    external.SetSorted(true);
    BuildIdIndex(internal.PathIndex, internal_ids);
    BuildIdIndex(external.PathIndex, external_ids);
    // Aggregate initialisation: the meaning of each pointer comes from its position, so this order
    // has to match the member order of DataFileIndexes.
    indexes = {&external_ids, &internal_ids, &external.PathIndex, &internal.PathIndex};
  }

  TkxUriInfo* Internal(std::string_view relative) const { return internal.PathIndex.FindRecord(relative); }
  TkxUriInfo* External(std::string_view address) const { return external.PathIndex.FindRecord(address); }

  TkxUriList internal;
  TkxUriList external;
  TkxUriListInternal_ID internal_ids;
  TkxUriListInternal_ID external_ids;
  DataFileIndexes indexes;
};

// Each golden file has its fast element switched to the opposite of the mode being tested. The
// loaded trees must still equal the small site, so the reader has to follow the file's own element
// and not the option.
TEST(DataFileReaderTest, EitherNameFormReadsWhateverTheFastElementSays) {
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast);
    test::TempDir dir;
    for (const std::string_view name :
         {kInternalCoreFileName, kInternalExtendedFileName, kExternalCoreFileName, kExternalExtendedFileName}) {
      // The golden files come in two sets, prefixed "fast-" and "normal-", and the mode picks the
      // set.
      std::string text = *ReadWholeFile(kGoldenFolder / (std::string(fast ? "fast-" : "normal-") + std::string(name)));
      const std::string said = fast ? "<fast>T</fast>" : "<fast>F</fast>";
      // Each golden file has to contain the element exactly as written; otherwise find returns
      // npos and replace throws std::out_of_range.
      text.replace(text.find(said), said.size(), fast ? "<fast>F</fast>" : "<fast>T</fast>");
      dir.Write(std::string(name), text);
    }
    DataFileOptions options;
    options.Fast = fast;
    // With InternalOnly off, the external core and extended files are loaded as well.
    options.InternalOnly = false;
    const WebsiteData loaded = LoadWebsiteDataFiles(dir.path(), options, nullptr, nullptr);
    const test::SampleSite site = test::MakeSmallSite();
    EXPECT_EQ(test::DescribeTreeDifference(*site.Internal, *loaded.Internal), "");
    EXPECT_EQ(test::DescribeTreeDifference(*site.External, *loaded.External), "");
  }
}

// The core file's counter starts at 41. The first item carries kid 7 and keeps it; the second has
// no kid and takes 41 + 1 = 42, which also becomes the list's IdCounter.
TEST(DataFileReaderTest, ItemWithoutKidTakesTheNextIdOfTheCounter) {
  test::TempDir dir;
  TkxUriList list;
  list.OwnsRecords = true;
  ASSERT_TRUE(ReadDataFile(list,
                           dir.Write("core.xml", CoreFile("http://h/",
                                                          "<item><imd><kid>7</kid></imd><pathrela>a.html</pathrela>"
                                                          "</item><item><pathrela>b.html</pathrela><title>x &lt; y"
                                                          "</title><recode>nonsense</recode></item>",
                                                          41)),
                           true, nullptr, nullptr));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Record(0)->ID, 7u);
  EXPECT_EQ(list.Record(0)->GetFullAddress(), "http://h/a.html");
  // An item with no recode element gets the no-request index. An unreadable recode value maps to
  // the index of -1 instead.
  EXPECT_EQ(list.Record(0)->ResponseCode, kResponseIndexNoRequest);
  EXPECT_EQ(list.Record(1)->ID, 42u);
  // The title's &lt; entity is decoded on reading.
  EXPECT_EQ(list.Record(1)->GetTitle(), "x < y");
  EXPECT_EQ(list.Record(1)->ResponseCode, ResponseCodeToIndex(-1));
  EXPECT_EQ(list.IdCounter, 42u);
  EXPECT_EQ(list.RootPath, "http://h/");
}

// The extended file is the same in both runs. Its LinksTo and Summary blocks are only applied when
// the core item gave the matching totals (lksta and sumfa).
TEST(DataFileReaderTest, RelationBlocksNeedTheirTotalFromTheCoreFile) {
  for (const bool counted : {false, true}) {
    SCOPED_TRACE(counted);
    test::TempDir dir;
    TwoLists lists(dir,
                   "<item><imd><kid>1</kid></imd><pathrela>a.html</pathrela>" +
                       std::string(counted ? "<lksta>1</lksta><sumfa>1</sumfa>" : "") +
                       "</item><item><imd><kid>2</kid></imd><pathrela>b.html</pathrela></item>",
                   "");
    // The indexes are passed here so that k="2" in the lksti entry resolves to the record with kid
    // 2, which is b.html.
    ReadDataFile(lists.internal,
                 dir.Write("in-ex.xml", ExtendedFile("<item><imd><kid>1</kid></imd><lkstt>1</lkstt><lkstl>"
                                                     "<lksti c=\"3\" k=\"2\"/></lkstl><sumfl><sumfi><sumfiis>F"
                                                     "</sumfiis><sumfier>.html</sumfier><sumfiek>.html</sumfiek>"
                                                     "<sumfirc>200</sumfirc><sumfic>4</sumfic></sumfi></sumfl>"
                                                     "</item>")),
                 true, &lists.indexes, nullptr);
    const UriInfoExtension& ext = *lists.Internal("a.html")->Extension;
    ASSERT_EQ(ext.LinksTo != nullptr, counted);
    ASSERT_EQ(ext.Summary != nullptr, counted);
    if (counted) {
      ASSERT_EQ(ext.LinksTo->Count(), 1);
      EXPECT_EQ(ext.LinksTo->RecordAt(0), lists.Internal("b.html"));
      // The c attribute of the entry becomes the link count, so c="3" gives 3.
      EXPECT_EQ(ext.LinksTo->CountAt(0), 3);
      ASSERT_EQ(ext.Summary->Count(), 1);
      // The summary key is built from the entry's sumfiis, sumfier and sumfirc texts. For F,
      // ".html" and 200 that gives "False.html200"; sumfic 4 becomes the count.
      EXPECT_EQ(ext.Summary->Key(0), "False.html200");
      EXPECT_EQ(ext.Summary->Item(0).Count, 4u);
      EXPECT_EQ(ext.Summary->Item(0).Flags, TkxUriInfo_SummaryStatsFound_Item::kFlagPageLike);
    }
  }
}

// Four redirect entries are given. k="1" with l="ext" is an external source and is dropped. k="2"
// appears twice and yields one entry. k="77" resolves neither by ID nor by the path "gone.html"
// and is dropped. That leaves one entry.
TEST(DataFileReaderTest, ExternalRedirectSourcesAndUnknownEntriesAreDropped) {
  test::TempDir dir;
  TwoLists lists(dir,
                 "<item><imd><kid>1</kid></imd><pathrela>a.html</pathrela><redta>3</redta><lnkta>2</lnkta></item>"
                 "<item><imd><kid>2</kid></imd><pathrela>b.html</pathrela></item>",
                 "<item><imd><kid>1</kid></imd><pathrela>http://x.test/</pathrela></item>");
  // Fast mode is off here, so the link entry with k="0" can be resolved by its path text "b.html".
  ReadDataFile(lists.internal,
               dir.Write("in-ex.xml", ExtendedFile("<item><imd><kid>1</kid></imd><redtf>3</redtf><redfl>"
                                                   "<redfi k=\"1\" l=\"ext\">http://x.test/</redfi><redfi k=\"2\"/>"
                                                   "<redfi k=\"2\"/><redfi k=\"77\">gone.html</redfi></redfl>"
                                                   "<lnktf>2</lnktf><lnkfl><lnkfi c=\"1\" k=\"2\"/>"
                                                   "<lnkfi c=\"2\" k=\"2\"/><lnkfi c=\"1\" k=\"0\">b.html</lnkfi>"
                                                   "</lnkfl><lnkfi c=\"9\" k=\"1\"/></item>")),
               false, &lists.indexes, nullptr);
  const UriInfoExtension& ext = *lists.Internal("a.html")->Extension;
  ASSERT_TRUE(ext.RedirectedFrom);
  ASSERT_EQ(ext.RedirectedFrom->Count(), 1);
  EXPECT_EQ(ext.RedirectedFrom->RecordAt(0), lists.Internal("b.html"));
  // Entries naming one record add up, whether found by ID or by path; an entry outside
  // its list counts for nothing.
  ASSERT_EQ(ext.LinkedFrom->Count(), 1);
  // Links to b.html add up to 1 + 2 + 1 = 4. The c="9" entry sits outside lnkfl and adds nothing.
  EXPECT_EQ(ext.LinkedFrom->CountAt(0), 4);
}

// IDs 5 and 4000000000 are far apart but both fit in uint32, and the ID index has to find the
// larger one as well.
TEST(DataFileReaderTest, SparseIdsAreFoundToo) {
  test::TempDir dir;
  TwoLists lists(dir,
                 "<item><imd><kid>5</kid></imd><pathrela>a.html</pathrela><lksta>1</lksta></item>"
                 "<item><imd><kid>4000000000</kid></imd><pathrela>b.html</pathrela></item>",
                 "");
  ReadDataFile(lists.internal,
               dir.Write("in-ex.xml", ExtendedFile("<item><imd><kid>5</kid></imd><lkstt>1</lkstt><lkstl>"
                                                   "<lksti c=\"1\" k=\"4000000000\"/></lkstl></item>")),
               true, &lists.indexes, nullptr);
  const UriInfoExtension& ext = *lists.Internal("a.html")->Extension;
  ASSERT_TRUE(ext.LinksTo);
  ASSERT_EQ(ext.LinksTo->Count(), 1);
  EXPECT_EQ(ext.LinksTo->RecordAt(0), lists.Internal("b.html"));
}

// Both extended items carry the unknown kid 99, so the owner item can only be found through its
// pathroot and pathrela. That lookup succeeds only for the external list, which has an empty
// pathroot, and only when fast is off.
TEST(DataFileReaderTest, OnlyExternalItemsAreFoundByAddressAndOnlyOutsideFastMode) {
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast);
    test::TempDir dir;
    TwoLists lists(dir, "<item><imd><kid>1</kid></imd><pathrela>a.html</pathrela><lnkta>1</lnkta></item>",
                   "<item><imd><kid>1</kid></imd><pathrela>http://x.test/</pathrela><lnkta>1</lnkta></item>");
    const std::string block = "<lnktf>1</lnktf><lnkfl><lnkfi c=\"1\" k=\"1\"/></lnkfl></item>";
    ReadDataFile(lists.external,
                 dir.Write("ex-ex.xml", ExtendedFile("<item><imd><kid>99</kid></imd><pathroot></pathroot><pathrela>"
                                                     "http://x.test/</pathrela>" +
                                                     block)),
                 fast, &lists.indexes, nullptr);
    ReadDataFile(lists.internal,
                 dir.Write("in-ex.xml", ExtendedFile("<item><imd><kid>99</kid></imd><pathroot>http://h/</pathroot>"
                                                     "<pathrela>a.html</pathrela>" +
                                                     block)),
                 fast, &lists.indexes, nullptr);
    // External item found by address only outside fast mode.
    EXPECT_EQ(lists.External("http://x.test/")->Extension->LinkedFrom != nullptr, !fast);
    // The internal item with kid 99 is never matched, even though its path names an existing
    // record.
    EXPECT_FALSE(lists.Internal("a.html")->Extension->LinkedFrom);
  }
}

TEST(DataFileReaderTest, MissingFileOrItemsReadNothing) {
  test::TempDir dir;
  TkxUriList list;
  // A nonzero counter makes it visible whether the broken file's kidi of 9 is applied.
  list.IdCounter = 5;
  EXPECT_FALSE(ReadDataFile(list, dir.path() / "missing.xml", true, nullptr, nullptr));
  // Has a structure block but no items element; the padding only lengthens the file.
  std::string no_items = "<?xml version=\"1.0\"?><data><structure><kidi>9</kidi></structure>";
  no_items.append(3000, ' ');
  no_items += "</data>";
  EXPECT_FALSE(ReadDataFile(list, dir.Write("broken.xml", no_items), true, nullptr, nullptr));
  EXPECT_EQ(list.Count(), 0);
  // Neither failure touches the list: no records are added and the counter stays at 5 instead of
  // taking 9.
  EXPECT_EQ(list.IdCounter, 5u);
}

// The second item's 5000-character title is longer than the 64- and 700-byte chunk sizes, so a
// single item must be assembled across several reads.
TEST(DataFileReaderTest, ItemLargerThanAChunkIsReadWhole) {
  test::TempDir dir;
  const std::string big(5000, 'x');
  const std::string items =
      "<item><imd><kid>1</kid></imd><pathrela>a</pathrela></item><item><imd><kid>2</kid></imd><title>" + big +
      "</title><pathrela>b</pathrela></item><item><imd><kid>3</kid></imd><pathrela>c</pathrela></item>";
  for (const std::size_t chunk : {std::size_t{64}, std::size_t{700}, kDataFileChunkSize}) {
    TkxUriList list;
    list.OwnsRecords = true;
    std::vector<int32_t> percents;
    ReadDataFile(
        list, dir.Write("core.xml", CoreFile("http://h/", items)), true, nullptr,
        [&](int32_t, int32_t done) { percents.push_back(done); }, chunk);
    ASSERT_EQ(list.Count(), 3) << chunk;
    EXPECT_EQ(list.Record(1)->GetTitle(), big);
    EXPECT_EQ(list.Record(2)->GetFullAddress(), "http://h/c");
    EXPECT_EQ(percents, (std::vector<int32_t>{33, 66, 100}));
  }
}

// Case table. Without a structure block, both box values keep their prior 7 and 9. Inside a
// structure block, a missing or unparsable scale factor becomes -1, and a missing or unparsable
// last-scan text becomes 0.
TEST(DataSharedFileTest, ValuesNeedDataAndStructure) {
  struct Case {
    const char* text;
    double factor;
    double last_scan;
  };
  const Case cases[] = {
      {"<data><importancestatsscorescalefactor>2.5</importancestatsscorescalefactor></data>", 7, 9},
      {"<data><structure><lastscanupdate>2025-12-09 12:00:00</lastscanupdate></structure></data>", -1, 46000.5},
      {"<data><structure><importancestatsscorescalefactor>x</importancestatsscorescalefactor>"
       "<lastscanupdate>soon</lastscanupdate></structure></data>",
       -1, 0},
      {"<data><structure><importancestatsscorescalefactor>1.25</importancestatsscorescalefactor>"
       "</structure></data>",
       1.25, 0},
  };
  for (const Case& c : cases) {
    TkxUriContainerBox box;
    // Non-default starting values make it visible whether a case leaves a field untouched.
    box.ImportanceScaleFactor = 7;
    box.LastScanUpdate = 9;
    LoadDataSharedText(box, c.text);
    EXPECT_DOUBLE_EQ(box.ImportanceScaleFactor, c.factor) << c.text;
    EXPECT_DOUBLE_EQ(box.LastScanUpdate, c.last_scan) << c.text;
  }
}

// The writer reports progress on a fixed scale of 100. It starts at 0, climbs strictly to 100,
// then reports 0 again as its final call.
TEST(DataFileWriterTest, ProgressRunsFromZeroToAHundredAndBack) {
  const test::SampleSite site = test::MakeGeneratedSite(150, 3);
  TkxUriList list;
  TreeToList(*site.Internal, list);
  std::vector<int32_t> steps;
  TkxDataFileStringStream stream;
  ASSERT_TRUE(WriteCoreFile(list, stream, true, [&](int32_t total, int32_t done) {
    EXPECT_EQ(total, 100);
    steps.push_back(done);
  }));
  ASSERT_GE(steps.size(), 3u);
  EXPECT_EQ(steps.front(), 0);
  EXPECT_EQ(steps.back(), 0);
  EXPECT_EQ(steps[steps.size() - 2], 100);
  // Starts at 2, so only the steps from the second report up to the 100 are checked for a strict
  // rise.
  for (std::size_t i = 2; i + 1 < steps.size(); ++i) EXPECT_GT(steps[i], steps[i - 1]);
}

// A first complete write is committed. A second write is then cut off in a child process, and the
// earlier file must survive it byte for byte and stay readable.
TEST(DataFileWriterTest, CrashWhileWritingLeavesThePreviousFile) {
  const test::SampleSite site = test::MakeGeneratedSite(300, 5);
  TkxUriList list;
  TreeToList(*site.Internal, list);
  test::TempDir dir;
  const std::filesystem::path path = dir.path() / "hotarea-normal.xml";
  {
    TkxAtomicFileStream stream(path);
    // Commit is what replaces the target file; without it the write leaves the path as it was.
    ASSERT_TRUE(WriteCoreFile(list, stream, false, nullptr) && stream.Commit());
  }
  const std::string before = *ReadWholeFile(path);
  // EXPECT_EXIT runs the block in a separate process, so _exit ends only that child.
  EXPECT_EXIT(
      {
        TkxAtomicFileStream stream(path);
        WriteCoreFile(list, stream, true, [](int32_t, int32_t done) {
          // _exit skips destructors, so the stream is neither committed nor cleaned up, just as in
          // a crash halfway through the write.
          if (done == 50) _exit(3);
        });
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(*ReadWholeFile(path), before);
  TkxUriList again;
  again.OwnsRecords = true;
  ASSERT_TRUE(ReadDataFile(again, path, false, nullptr, nullptr));
  EXPECT_EQ(again.Count(), list.Count());
}

// Text is stored as single bytes of the system code page. The writer has to emit the UTF-8 form,
// and the reader, still under the same code page, has to convert it back to the original bytes.
TEST(DataFileWriterTest, CodePageTextIsWrittenAsUtf8AndReadBack) {
  SetSystemCodePage("windows-1252");
  TkxUriList list;
  list.OwnsRecords = true;
  TkxUriInfo* r = list.CreateRecord(true);
  r->SetPath("http://h/", "caf\xE9.html");
  r->SetTitle("Caf\xE9 \x80");
  list.Add(r);
  TkxDataFileStringStream stream;
  WriteCoreFile(list, stream, true, nullptr);
  const std::string text = stream.Text();
  test::TempDir dir;
  TkxUriList back;
  back.OwnsRecords = true;
  ReadDataFile(back, dir.Write("core.xml", text), true, nullptr, nullptr);
  // The code page is switched back only after ReadDataFile, which needs it. This also happens
  // before any expectation, so later tests run with UTF-8 even if one of them fails.
  SetSystemCodePage("UTF-8");
  EXPECT_NE(text.find("<title>Caf\xC3\xA9 \xE2\x82\xAC</title>"), std::string::npos);
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.Record(0)->GetTitle(), "Caf\xE9 \x80");
  EXPECT_EQ(back.Record(0)->GetPathRelative(), "caf\xE9.html");
}

}  // namespace
}  // namespace velmora
