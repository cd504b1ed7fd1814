/*
 * Tests single-threaded TkxLogging: the text layout of each kind of entry, how a save merges
 * buffered entries into an existing file, autosave appending one entry at a time, the
 * non-cumulative mode that replaces the file, and entries waiting until a log file is set while
 * write failures stay silent. The fixture gives each test a fresh temporary folder and a fresh
 * log, and LogPath names the file inside that folder.
 */
#include "project/program_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

class ProgramLogTest : public ::testing::Test {
 protected:
  std::string LogPath() const { return (dir_.path() / "program.log").string(); }
  test::TempDir dir_;
  TkxLogging log_;
};

// Splits text at newlines without adding an empty last element: "a\nb\n" and "a\nb" both give
// {"a","b"}, and empty text gives no lines, so old files with and without a final line break
// compare alike.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

TEST_F(ProgramLogTest, EntryKindsAndLines) {
  // With autosave off the entries stay in LogStrings, so their lines can be checked without a
  // file.
  log_.SetAutoSaveLog(false);
  std::runtime_error error("disk full");
  TkxLogSender component{"TFormFront", "FormFront", true};
  // With the false flag only the class name is written; the name "ignored" never appears in the
  // expected lines.
  TkxLogSender plain{"TkxThread_Worker", "ignored", false};
  // In these four calls the header follows from what is passed: nothing gives Info, a sender with
  // a message gives Message, an exception alone gives Exception, and everything together gives
  // Combined.
  log_.Log(nullptr, nullptr, std::nullopt, std::nullopt);
  log_.Log(&plain, nullptr, "just text", std::nullopt);
  log_.Log(nullptr, &error, std::nullopt, std::nullopt);
  log_.Log(&component, &error, "/path/arg", "TModuleShared.ParseAppParams");
  std::vector<std::string> lines = log_.LogStrings();

  std::vector<std::string> kinds;
  std::vector<std::string> rest;  // every line but the two time lines
  for (const std::string& line : lines) {
    if (line.starts_with("--")) kinds.push_back(line);
    if (line.starts_with("DateTime (ISO): ")) {
      // 16 is the length of the "DateTime (ISO): " prefix, which leaves 19 characters for the
      // stamp itself.
      EXPECT_EQ(line.size(), 16u + 19u) << line;
    } else if (!line.starts_with("DateTime (native): ") && !line.starts_with("Current Work Directory: ")) {
      rest.push_back(line);
    }
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"--Info--", "--Message--", "--Exception--", "--Combined--"}));
  EXPECT_EQ(rest, (std::vector<std::string>{
                      "--Info--", "", "--Message--", "Sender Class Name: TkxThread_Worker", "Message: just text", "",
                      "--Exception--", "Exception Class Name: std::runtime_error", "Exception Message: disk full", "",
                      "--Combined--", "Sender Class Name: TFormFront", "Sender Name: FormFront",
                      "ID: TModuleShared.ParseAppParams", "Message: /path/arg",
                      "Exception Class Name: std::runtime_error", "Exception Message: disk full", ""}));
  // lines[0] is the first entry's header, so its three context lines follow directly at indexes 1
  // to 3.
  EXPECT_EQ(lines[1].substr(0, 16), "DateTime (ISO): ");
  EXPECT_TRUE(lines[2].starts_with("DateTime (native): "));
  EXPECT_EQ(lines[3], "Current Work Directory: " + std::filesystem::current_path().string());
}

TEST_F(ProgramLogTest, CumulativeSaveEqualsRewritingTheWholeFile) {
  // Three starting states: no file, a file ending in a line break, and one without. In each, the
  // saved file must hold the old lines and then the new ones, with every line ended by "\n".
  for (const std::string old : {"", "first\nsecond\n", "no final line break"}) {
    if (old.empty()) {
      std::filesystem::remove(LogPath());
    } else {
      dir_.Write("program.log", old);
    }
    log_.SetLogFile(LogPath());
    log_.SetAutoSaveLog(false);
    log_.Log(nullptr, nullptr, "one", std::nullopt);
    log_.Log(nullptr, nullptr, "two", std::nullopt);
    // The file's lines, the new lines, each line ended.
    std::vector<std::string> expected_lines = Lines(old);
    for (const std::string& line : log_.LogStrings()) expected_lines.push_back(line);
    std::string expected;
    for (const std::string& line : expected_lines) expected += line + "\n";

    log_.Save();
    EXPECT_EQ(dir_.Read("program.log"), expected) << old;
    // Save empties the buffer, so the next round starts with only its own two entries.
    EXPECT_TRUE(log_.LogStrings().empty());
  }
}

TEST_F(ProgramLogTest, AutoSaveGrowsTheFileEntryByEntry) {
  log_.SetLogFile(LogPath());
  std::logic_error first("first"), second("second");
  log_.Log(nullptr, &first, std::nullopt, std::nullopt);
  std::string after_one = dir_.Read("program.log");
  log_.Log(nullptr, &second, std::nullopt, std::nullopt);
  std::string after_two = dir_.Read("program.log");
  // Autosave is on by default, so each Log call appends to the file and must leave the bytes of
  // the earlier entry untouched.
  ASSERT_TRUE(after_two.starts_with(after_one));
  EXPECT_TRUE(after_one.ends_with("Exception Message: first\n\n"));
  EXPECT_TRUE(after_two.substr(after_one.size()).starts_with("--Exception--\n"));
  EXPECT_TRUE(after_two.ends_with("Exception Message: second\n\n"));
}

TEST_F(ProgramLogTest, NonCumulativeSaveReplacesTheFile) {
  dir_.Write("program.log", "old content\n");
  log_.SetLogFile(LogPath());
  log_.SetWriteLogCumulative(false);
  log_.Log(nullptr, nullptr, "new", std::nullopt);
  std::string text = dir_.Read("program.log");
  EXPECT_TRUE(text.starts_with("--Message--\n")) << text;
  // With cumulative writing off, the save writes the buffered entries alone and the old text is
  // gone.
  EXPECT_EQ(text.find("old content"), std::string::npos);
}

TEST_F(ProgramLogTest, EntriesWaitForALogFileAndFailuresNeverRaise) {
  // No log file is set yet, so the entry waits in the buffer even though autosave is on.
  log_.Log(nullptr, nullptr, "early", std::nullopt);
  EXPECT_FALSE(log_.LogStrings().empty());
  log_.SetLogFile(LogPath());
  log_.Log(nullptr, nullptr, "later", std::nullopt);
  std::string text = dir_.Read("program.log");
  // Once a file exists, the waiting entry is written ahead of the later one.
  EXPECT_LT(text.find("Message: early"), text.find("Message: later"));

  // The parent folder does not exist: the write fails, Log still must not throw, and the folder is
  // not created.
  log_.SetLogFile((dir_.path() / "missing" / "program.log").string());
  EXPECT_NO_THROW(log_.Log(nullptr, nullptr, "lost", std::nullopt));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "missing"));
}

}  // namespace
}  // namespace velmora
