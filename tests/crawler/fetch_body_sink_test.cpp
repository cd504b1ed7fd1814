// Response bodies as they arrive: kept in memory up to a bound, then spilled to a
// temporary file that holds every byte, never more in memory than the bound, a page read
// back whole once complete; limits and inflation as the pieces come; nothing left behind
// by a body that fails.

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "crawler/fetch/body_sink.h"
#include "crawler/saving/saved_file_io.h"
#include "tests/crawler/gzip_test_support.h"
#include "tests/support/temp_dir.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Memory bound handed to each sink as the second field of TkxBodyRules.
constexpr uint64_t kBound = 64 * 1024;
// Size of each Put, like one network read; 3 MiB plus 123 bytes arrives in 193 pieces, the last
// one 123 bytes long.
constexpr std::size_t kPiece = 16 * 1024;

// Bytes that compress about as well as a real file does, far below the bomb ratio.
std::string Patterned(std::size_t size) {
  std::string bytes(size, '\0');
  // A fixed seed gives the same bytes on every run, so sizes and compressed lengths repeat.
  std::minstd_rand random(7);
  for (char& byte : bytes) byte = static_cast<char>(random() % 16);
  return bytes;
}

// Lists only the top level of the folder, which is enough to see a temporary file left beside the
// saved result.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

struct Fed {
  bool ended_well = false;
  // Capacity rather than size, since capacity counts memory the string still holds after bytes
  // move out of it.
  std::size_t most_in_memory = 0;
};

// Feeds `wire` in pieces as a network read would, watching the memory the sink holds.
Fed Feed(TkxBodySink& sink, const std::string& memory, const std::string& wire) {
  Fed fed;
  for (std::size_t at = 0; at < wire.size(); at += kPiece) {
    // A refused piece ends the feed at once without Finish, leaving ended_well false.
    if (!sink.Put(std::string_view(wire).substr(at, kPiece))) return fed;
    fed.most_in_memory = std::max(fed.most_in_memory, memory.capacity());
  }
  fed.ended_well = sink.Finish();
  return fed;
}

TEST(BodySinkTest, ALargeBodyLeavesMemoryAndIsMovedIntoPlaceWhole) {
  const std::string plain = Patterned(3 * 1024 * 1024 + 123);
  struct Case {
    const char* name;
    std::string wire;
    const char* encoding;
  } cases[] = {{"plain", plain, ""}, {"gzip", Gzipped(plain), "gzip"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir save;
    std::string memory;
    TkxSpilledBody spill;
    TkxBodySink sink(memory, &spill, [&](const std::string&) {
      // An 8 MiB limit the 3 MiB body stays under, the memory bound, and the folder the spill file
      // goes to.
      return TkxBodyRules{8 * 1024 * 1024, kBound, save.path().string()};
    });
    sink.Begin("application/octet-stream", c.encoding, std::nullopt);
    const Fed fed = Feed(sink, memory, c.wire);
    ASSERT_TRUE(fed.ended_well);
    // The allowance is 2 × 64 KiB + 64 KiB = 192 KiB, far below the 3 MiB body, so the check
    // passes only if the body left memory.
    EXPECT_LE(fed.most_in_memory, 2 * kBound + 64 * 1024) << "the body grew in memory";
    EXPECT_TRUE(memory.empty());
    ASSERT_TRUE(spill.HasFile());
    EXPECT_EQ(spill.Size(), plain.size());
    // Place moves the spill under the save folder; the backslash-ended subfolder comes out as the
    // folder read back through sub/file.bin.
    ASSERT_TRUE(TkxSaveFolder(save.path().string()).Place("sub\\", "file.bin", spill));
    EXPECT_FALSE(spill.Active());
    EXPECT_TRUE(save.Read("sub/file.bin") == plain) << "the saved bytes differ";
    EXPECT_EQ(FilesIn(save.path()), std::vector<std::string>{"sub"}) << "no temporary file stays";
  }
}

TEST(BodySinkTest, ALargePageWaitsOnDiskWhileItArrivesAndComesBackWhole) {
  const std::string plain = Patterned(3 * 1024 * 1024 + 123);
  struct Case {
    const char* name;
    std::string wire;
    const char* encoding;
    bool folder_usable;
  } cases[] = {{"plain", plain, "", true}, {"gzip", Gzipped(plain), "gzip", true}, {"no folder", plain, "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir save;
    save.Write("file", "");
    // A folder below a file cannot be made: the page has to stay in memory.
    const fs::path folder = c.folder_usable ? save.path() : save.path() / "file" / "sub";
    std::string memory;
    TkxSpilledBody spill;
    TkxBodySink sink(memory, &spill, [&](const std::string&) {
      TkxBodyRules rules{0, kBound, folder.string()};
      // ReadBack brings the page back into memory once complete, as the check on memory == plain
      // shows; the spill is used only while it arrives.
      rules.ReadBack = true;
      return rules;
    });
    sink.Begin("text/html", c.encoding, std::nullopt);
    const Fed fed = Feed(sink, memory, c.wire);
    ASSERT_TRUE(fed.ended_well);
    // Without a usable folder the page can only grow in memory, so the bound is not checked then.
    if (c.folder_usable) {
      EXPECT_LE(fed.most_in_memory, 2 * kBound + 64 * 1024) << "the page grew in memory";
    }
    EXPECT_FALSE(spill.Active());
    EXPECT_TRUE(memory == plain) << "the page came back as " << memory.size() << " bytes";
    EXPECT_EQ(FilesIn(save.path()), std::vector<std::string>{"file"}) << "no temporary file stays";
  }
}

TEST(BodySinkTest, FailedBodiesKeepNothing) {
  const std::string plain = Patterned(1024 * 1024);
  TempDir save;
  // The limit is the first rule field; 512 KiB is half the 1 MiB body, raw or once inflated, while
  // the cut-short case halves the gzip stream so inflation itself fails.
  struct Case {
    const char* name;
    uint64_t limit;
    std::string wire;
    const char* encoding;
    std::optional<uint64_t> declared;
    TkxBodySink::State expected;
  } cases[] = {
      {"over the limit", 512 * 1024, plain, "", std::nullopt, TkxBodySink::State::TooLarge},
      {"declared over the limit", 512 * 1024, plain, "", plain.size(), TkxBodySink::State::TooLarge},
      {"inflates over the limit", 512 * 1024, Gzipped(plain), "gzip", std::nullopt, TkxBodySink::State::TooLarge},
      {"cut short", 0, Gzipped(plain).substr(0, Gzipped(plain).size() / 2), "gzip", std::nullopt,
       TkxBodySink::State::DecompressError},
  };
  for (const Case& c : cases) {
    // Each failure runs with and without ReadBack, so nothing may stay behind whether or not the
    // page would be read back.
    for (const bool read_back : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (read_back ? ", read back" : ""));
      std::string memory;
      TkxSpilledBody spill;
      TkxBodySink sink(memory, &spill, [&](const std::string&) {
        TkxBodyRules rules{c.limit, kBound, save.path().string()};
        rules.ReadBack = read_back;
        return rules;
      });
      sink.Begin("application/octet-stream", c.encoding, c.declared);
      EXPECT_FALSE(Feed(sink, memory, c.wire).ended_well);
      EXPECT_EQ(sink.Status(), c.expected);
      // Clear comes after the failure and before the checks: memory must be empty and the shared
      // save folder hold no file for the next case.
      sink.Clear();
      EXPECT_TRUE(memory.empty());
      EXPECT_TRUE(FilesIn(save.path()).empty()) << "a failed body left a file";
    }
  }
}

TEST(BodySinkTest, WithoutAFolderALargeBodyIsOnlyCountedAndPagesStayInMemory) {
  const std::string plain = Patterned(512 * 1024);
  std::string memory;
  TkxSpilledBody spill;
  TkxBodySink sink(memory, &spill, [&](const std::string& type) {
    // A bound of 0 for text/html, kBound for every other type, and no folder to spill to.
    return TkxBodyRules{0, type == "text/html" ? 0 : kBound, ""};
  });
  sink.Begin("image/png", "", std::nullopt);
  const Fed dropped = Feed(sink, memory, plain);
  // With no folder the image still ends well and stays within the bound, yet keeps no file: the
  // spill records only its byte count, 512 KiB.
  EXPECT_TRUE(dropped.ended_well);
  EXPECT_LE(dropped.most_in_memory, 2 * kBound + 64 * 1024);
  EXPECT_FALSE(spill.HasFile());
  EXPECT_EQ(spill.Size(), plain.size());

  // Begin starts the next body on the same sink; the html page, with bound 0 and no folder, ends
  // whole in memory.
  sink.Begin("text/html", "", std::nullopt);
  EXPECT_TRUE(Feed(sink, memory, plain).ended_well);
  EXPECT_FALSE(spill.Active());
  EXPECT_TRUE(memory == plain);
}

}  // namespace
}  // namespace velmora::test
