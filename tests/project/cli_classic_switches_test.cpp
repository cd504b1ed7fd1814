// Parsing the command line and the order of its work.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/classic_switches.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLineParse, SwitchesAndTimeLimit) {
  struct Case {
    Args args;
    bool scan, save, hide, exit;
    int32_t limit;
  };
  // Switches ignore case and surrounding spaces. -stopN sets a limit only beside -scan and only
  // for a number such as 60, so -stop60 alone, -stopsoon and -stop-5 give 0; -scan:x, scan without
  // a dash and a lone - are not -scan.
  const std::vector<Case> cases = {
      {{"-scan", "-save", "-exit"}, true, true, false, true, 0},
      {{"-SCAN", " -Hide "}, true, false, true, false, 0},
      {{"-stop60"}, false, false, false, false, 0},  // no limit without "scan"
      {{"-stop60", "-scan"}, true, false, false, false, 60},
      {{"-scan", "-stopsoon"}, true, false, false, false, 0},
      {{"-scan", "-stop-5"}, true, false, false, false, 0},
      {{"-scan:x", "scan", "-", "-ping", "-buildall", "-unknown"}, false, false, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    TModuleShared module;
    // No project folders and a null third argument, since these cases name no project.
    module.ParseAppParams(c.args, {}, nullptr);
    EXPECT_EQ(module.Scan, c.scan);
    EXPECT_EQ(module.Save, c.save);
    EXPECT_EQ(module.Hide, c.hide);
    EXPECT_EQ(module.Exit, c.exit);
    EXPECT_EQ(module.TimeLimitSeconds, c.limit);
    // GoOn starts true after each parse.
    EXPECT_TRUE(module.GoOn.load());
    EXPECT_FALSE(module.ProjectPathGiven);
  }
}

TEST(CommandLineParse, ProjectPathsResolveInTheirFolders) {
  test::TempDir dir;
  dir.Write("work/here.ini", "");
  dir.Write("data/projects/shop.ini", "");
  dir.Write("data/projects/sub/deep.ini", "");
  dir.Write("program/projects/bundled.ini", "");
  dir.Write("program/beside.ini", "");
  const std::string root = dir.path().string() + "/";
  // Working, data projects, program projects and program folders; each relative name below exists
  // in only one of them.
  const TProjectPathFolders folders{root + "work/", root + "data/projects/", root + "program/projects/",
                                    root + "program/"};
  struct Case {
    std::string argument;
    std::string expected;  // empty: does not resolve
  };
  // An absolute path is taken as given, a relative one is looked up in the folders, a backslash
  // acts as a folder separator, and a name found nowhere or an empty one yields "".
  const std::vector<Case> cases = {
      {root + "work/here.ini", root + "work/here.ini"},
      {"here.ini", root + "work/here.ini"},
      {"shop.ini", root + "data/projects/shop.ini"},
      {"sub/deep.ini", root + "data/projects/sub/deep.ini"},
      {"sub\\deep.ini", root + "data/projects/sub/deep.ini"},
      {"bundled.ini", root + "program/projects/bundled.ini"},
      {"beside.ini", root + "program/beside.ini"},
      {"missing.ini", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(ResolveProjectPath(c.argument, folders), c.expected);
  }

  // The last path that resolves wins; one that does not resolve is dropped.
  TModuleShared module;
  // shop.ini resolves, missing.ini is dropped, here.ini resolves later and replaces it,
  // nothing.ini is dropped; the switch between them does not disturb this.
  module.ParseAppParams({":shop.ini", ":missing.ini", "-save", ":here.ini", ":nothing.ini"}, folders, nullptr);
  EXPECT_EQ(module.ProjectPath, root + "work/here.ini");
  EXPECT_TRUE(module.ProjectPathGiven);
}

TEST(CommandLineParse, GnuHelpAndVersion) {
  TModuleShared module;
  // The GNU long options match case-insensitively too.
  module.ParseAppParams({"--help", "--VERSION"}, {}, nullptr);
  EXPECT_TRUE(module.ShowHelp);
  EXPECT_TRUE(module.ShowVersion);
  EXPECT_NE(CommandLineUsage("velmora").find("-scan"), std::string::npos);
  // rfind at position 0 tests that the version text starts with this line.
  EXPECT_EQ(CommandLineVersion().rfind("Velmora 2.3.9\n", 0), 0u);
}

// Records the calls the run makes.
class RecordingHost : public TCommandLineHost {
 public:
  bool OpenProject(const std::string& path) override {
    calls.push_back("open " + path);
    return open_ok;
  }
  bool StartScan() override {
    calls.push_back("scan");
    // A started scan reports running for three waits.
    steps_left = scan_ok ? 3 : 0;
    return scan_ok;
  }
  bool ScanRunning() override { return steps_left > 0; }
  void WaitForScanStep() override {
    calls.push_back("wait");
    // On the last wait, a host set to user_stops clears GoOn as a user's Stop would, which is why
    // it needs the module pointer.
    if (--steps_left == 0 && user_stops && module != nullptr) module->GoOn = false;
  }
  bool SaveProject() override {
    calls.push_back("save");
    return save_ok;
  }
  std::vector<std::string> calls;
  bool open_ok = true, scan_ok = true, save_ok = true, user_stops = false;
  int steps_left = 0;
  TModuleShared* module = nullptr;
};

TEST(CommandLineRun, OrderOfWorkAndOutcomes) {
  test::TempDir dir;
  const std::string project = dir.Write("p.ini", "").string();
  // Only the working folder is set, which is where p.ini lies.
  const TProjectPathFolders folders{dir.path().string() + "/", "", "", ""};
  struct Case {
    Args args;
    bool open_ok, scan_ok, save_ok, user_stops;
    std::vector<std::string> calls;
    TCommandLineOutcome outcome;
    bool ends;
  };
  const std::string open = "open " + project;
  // -save without -scan opens and saves only; a project that does not resolve makes no call; a
  // failed open stops the run; a failed scan start still saves; a user stop skips the save and
  // keeps the program open; -scan alone opens nothing and ends nothing.
  const std::vector<Case> cases = {
      {{"-scan", "-save", "-exit", ":p.ini"},
       true,
       true,
       true,
       false,
       {open, "scan", "wait", "wait", "wait", "save"},
       TCommandLineOutcome::Done,
       true},
      {{"-save", "-hide", ":p.ini"}, true, true, true, false, {open, "save"}, TCommandLineOutcome::Done, true},
      {{"-scan", "-save", "-hide", ":gone.ini"},
       true,
       true,
       true,
       false,
       {},
       TCommandLineOutcome::ProjectMissing,
       true},
      {{"-scan", "-save", "-hide", ":p.ini"},
       false,
       true,
       true,
       false,
       {open},
       TCommandLineOutcome::ProjectMissing,
       true},
      {{"-scan", "-save", "-hide", ":p.ini"},
       true,
       false,
       true,
       false,
       {open, "scan", "save"},
       TCommandLineOutcome::ScanNotStarted,
       true},
      {{"-scan", "-save", "-hide", ":p.ini"},
       true,
       true,
       false,
       false,
       {open, "scan", "wait", "wait", "wait", "save"},
       TCommandLineOutcome::SaveFailed,
       true},
      // "Stop scan" by the user: nothing saved, the program stays open even with -exit.
      {{"-scan", "-save", "-exit", ":p.ini"},
       true,
       true,
       true,
       true,
       {open, "scan", "wait", "wait", "wait"},
       TCommandLineOutcome::StoppedByUser,
       false},
      {{"-scan"}, true, true, true, false, {"scan", "wait", "wait", "wait"}, TCommandLineOutcome::Done, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    TModuleShared module;
    module.ParseAppParams(c.args, folders, nullptr);
    RecordingHost host;
    host.open_ok = c.open_ok;
    host.scan_ok = c.scan_ok;
    host.save_ok = c.save_ok;
    host.user_stops = c.user_stops;
    // The host needs the module to clear GoOn.
    host.module = &module;
    const TCommandLineOutcome outcome = module.RunAppParams(host);
    EXPECT_EQ(host.calls, c.calls);
    EXPECT_EQ(outcome, c.outcome);
    // Whether the program ends depends on the outcome and on -exit or -hide, not on success alone:
    // ProjectMissing still ends it, StoppedByUser does not.
    EXPECT_EQ(module.EndsProgram(outcome), c.ends);
  }
}

}  // namespace
}  // namespace velmora
