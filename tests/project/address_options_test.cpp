// The long options of the command line, the addresses they accept, and the project file
// --new-project writes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/ini_file.h"
#include "project/command_line_operations.h"
#include "project/new_project.h"
#include "project/project_file_format.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

TEST(CommandLineOperations, ReadsLongOptionsAndLeavesTheSwitches) {
  TCommandLineOperations ops;
  // Long options take their value as the next argument or after "=", --new-project takes FILE then
  // ADDRESS, and single-dash switches pass to Others in their order; an empty result means no
  // problem.
  ASSERT_EQ(ParseCommandLineOperations({"-scan", "--new-project", "a.ini", "http://h/", "--save-to=copy", "--force",
                                        "--export-sitemap", "s.xml", "--export-csv=r.csv", "-save"},
                                       ops),
            "");
  EXPECT_TRUE(ops.NewProject);
  EXPECT_EQ(ops.NewProjectFile, "a.ini");
  EXPECT_EQ(ops.Address, "http://h/");
  EXPECT_EQ(ops.SaveTo, "copy");
  EXPECT_TRUE(ops.Force);
  EXPECT_EQ(ops.SitemapFile, "s.xml");
  EXPECT_EQ(ops.CsvFile, "r.csv");
  EXPECT_EQ(ops.Others, (std::vector<std::string>{"-scan", "-save"}));

  // The folder of --mirror is optional: a switch or a project after the address is none.
  for (const auto& [args, folder, others] :
       std::vector<std::tuple<std::vector<std::string>, std::string, std::vector<std::string>>>{
           {{"--mirror", "h.example", "mirror"}, "mirror", {}},
           {{"--mirror=h.example", "-stop5"}, "", {"-stop5"}},
           {{"--mirror", "h.example", "--help"}, "", {"--help"}},
       }) {
    // The same ops is parsed into each time, so these expectations show that a parse resets
    // Mirror, MirrorFolder, Others and NewProject instead of keeping earlier values; a kept
    // NewProject would meet the combination error with --mirror.
    ASSERT_EQ(ParseCommandLineOperations(args, ops), "") << args[0];
    EXPECT_TRUE(ops.Mirror);
    EXPECT_EQ(ops.Address, "h.example");
    EXPECT_EQ(ops.MirrorFolder, folder);
    EXPECT_EQ(ops.Others, others);
  }
  EXPECT_FALSE(ops.NoRobots);
  // --no-robots may come before the --mirror it belongs with.
  ASSERT_EQ(ParseCommandLineOperations({"--no-robots", "--mirror", "h.example"}, ops), "");
  EXPECT_TRUE(ops.NoRobots);
  // A :PROJECT argument stays in Others beside the switches, while --export-csv consumes r.csv.
  ASSERT_EQ(ParseCommandLineOperations({"-hide", ":a.ini", "--export-csv", "r.csv"}, ops), "");
  EXPECT_EQ(ops.Others, (std::vector<std::string>{"-hide", ":a.ini"}));
}

TEST(CommandLineOperations, NamesTheProblem) {
  // Each case expects its own message: an empty value after "=" counts as missing, a repeated
  // option is refused, and options that need another are checked against it.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--mirorr", "h"}, "unrecognized option '--mirorr'"},
      {{"--mirror"}, "option '--mirror' requires an argument"},
      {{"--new-project", "a.ini"}, "option '--new-project' requires FILE and ADDRESS"},
      {{":a.ini", "--export-csv"}, "option '--export-csv' requires an argument"},
      {{":a.ini", "--export-csv="}, "option '--export-csv' requires an argument"},
      {{"--mirror", "h", "--force=yes"}, "option '--force' doesn't allow an argument"},
      {{"--mirror", "h", "--no-robots=1"}, "option '--no-robots' doesn't allow an argument"},
      {{"--mirror", "h", "--no-robots", "--no-robots"}, "option '--no-robots' given twice"},
      {{"--new-project", "a.ini", "h", "--no-robots"}, "--no-robots goes with --mirror"},
      {{"--mirror", "h", "--mirror", "g"}, "option '--mirror' given twice"},
      {{":a.ini", "--export-csv", "a", "--export-csv", "b"}, "option '--export-csv' given twice"},
      {{"--mirror", "h", "--new-project", "a.ini", "h"}, "--new-project and --mirror cannot be combined"},
      {{"--force", ":a.ini"}, "--save-to and --force go with --new-project or --mirror"},
      {{"--mirror", "h", ":a.ini"},
       "--new-project and --mirror make their own project; a :PROJECT cannot be given as well"},
      {{"-scan", "--export-sitemap", "s.xml"}, "an export needs a project: :PROJECT, --new-project or --mirror"},
  };
  for (const auto& [args, problem] : cases) {
    // A fresh ops per case keeps one case's options out of the next.
    TCommandLineOperations ops;
    EXPECT_EQ(ParseCommandLineOperations(args, ops), problem) << args[0];
  }
}

TEST(NewProject, RootsAndMirrorFolders) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "site");
  const std::string cwd = dir.path().string() + "/";
  const std::string site = dir.path().string() + "/site/";
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"http://h.example", "http://h.example/", "h.example"},
      {"HTTPS://User@WWW.Example.com:8443?q=1", "HTTPS://User@WWW.Example.com:8443/?q=1", "www.example.com"},
      {"  http://127.0.0.1:8080/shop/  ", "http://127.0.0.1:8080/shop/", "127.0.0.1"},
      {"http://[::1]:8080/", "http://[::1]:8080/", "site"},  // no usable name
      {"h.example/docs", "http://h.example/docs", "h.example"},
      {"file:///srv/www/", "file:///srv/www/", "www"},
      {site, site, "site"},
      {"site", site, "site"},
      {"~/www", "~/www/", "www"},
  };
  for (const auto& [address, root, folder] : cases) {
    std::string problem;
    EXPECT_EQ(RootFromCommandLine(address, cwd, problem), root) << address;
    EXPECT_EQ(problem, "") << address;
    EXPECT_EQ(MirrorFolderName(root), folder) << root;
  }
  // Each refusal returns an empty root and describes the address in problem.
  const std::pair<std::string, std::string> bad[] = {
      {"", "the address is empty"},
      {"http:///x", "the address 'http:///x' names no host"},
      {"ftp://h.example/", "the address 'ftp://h.example/' is neither http://, https:// nor a local folder"},
      {"/no/such/folder", "the folder '/no/such/folder' does not exist"},
  };
  for (const auto& [address, expected] : bad) {
    std::string problem;
    EXPECT_EQ(RootFromCommandLine(address, cwd, problem), "");
    EXPECT_EQ(problem, expected);
  }
}

TEST(NewProject, WritesTheDefaultsOwnerOnlyAndReplacesOnlyWithForce) {
  test::TempDir dir;
  const std::string root = dir.path().string() + "/";
  // The four folders of a new project's defaults: program, external tools, temporary files and
  // dictionary words.
  const TProjectDefaultsContext defaults{root + "program/", root + "program/external-tools/", root + "temp/",
                                         root + "data/dict-words/"};
  const std::string file = root + "shop.ini";
  TNewProjectRequest request{file, "http://h.example/", root + "copies/shop", false};
  // The same time value goes to WriteNewProject and to expected.Reset below, so both project texts
  // agree on it.
  ASSERT_EQ(WriteNewProject(request, defaults, 1700000000), "");
  // Only owner read and write are set, with nothing for group or others.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // The save folder is created together with the project.
  EXPECT_TRUE(fs::is_directory(root + "copies/shop"));

  // Everything but the root and the save folder reads back as a new project's defaults.
  IniFile ini;
  ASSERT_TRUE(ini.LoadFromFile(file));
  TProjectOptions read;
  ReadProjectIni(ini, {}, read);
  TProjectOptions expected;
  expected.Reset(1700000000);
  expected.ApplyNewProjectDefaults(defaults);
  expected.RootPath = "http://h.example/";
  // The save folder reads back with a trailing slash added.
  expected.SaveFilesPath = root + "copies/shop/";
  IniFile written_back;
  IniFile expected_ini;
  // Both option sets pass through the same writer, so the comparison covers every field
  // WriteProjectIni stores.
  WriteProjectIni(read, {}, written_back);
  WriteProjectIni(expected, {}, expected_ini);
  EXPECT_EQ(written_back.ToText(), expected_ini.ToText());
  // Guards the comparison: the defaults were really applied, so it is not between two empty option
  // sets.
  EXPECT_FALSE(expected.ScanPathExts.empty());

  // Snapshot to show that a refused write leaves the file byte for byte as it was.
  const std::string before = *ReadWholeFile(file);
  request.Root = "http://other.example/";
  EXPECT_EQ(WriteNewProject(request, defaults, 1700000000), "'" + file + "' exists; --force replaces it");
  EXPECT_EQ(*ReadWholeFile(file), before);
  request.Force = true;
  ASSERT_EQ(WriteNewProject(request, defaults, 1700000000), "");
  ASSERT_TRUE(ini.LoadFromFile(file));
  EXPECT_EQ(ini.ReadString("Scanner", "RootPath", ""), "http://other.example/");
  // Each flag is read with the opposite fallback, so a missing key fails the check as well as a
  // wrong value.
  EXPECT_FALSE(ini.ReadBool("Scanner", "RobotsFileObey", true));
  EXPECT_FALSE(ini.ReadBool("Scanner", "CollectWebsiteDataExAllCats", true));
  // A mirror's project obeys robots.txt; one made for a CSV export keeps external addresses.
  request.ObeyRobots = true;
  request.CollectExternal = true;
  ASSERT_EQ(WriteNewProject(request, defaults, 1700000000), "");
  ASSERT_TRUE(ini.LoadFromFile(file));
  EXPECT_TRUE(ini.ReadBool("Scanner", "RobotsFileObey", false));
  EXPECT_TRUE(ini.ReadBool("Scanner", "CollectWebsiteDataExAllCats", false));

  // A parent folder that does not exist is not created, and the message contains "cannot create".
  request.FilePath = root + "missing-folder/shop.ini";
  request.Force = false;
  EXPECT_NE(WriteNewProject(request, defaults, 1700000000).find("cannot create"), std::string::npos);
}

}  // namespace
}  // namespace velmora
