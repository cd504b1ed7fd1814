// The command line from an address, end to end with the real executable and nginx on
// loopback: a new project scans like the bundled example project, a mirror leaves a
// copy, and a project's exports (sitemap by the protocol's schema, CSV read back by
// Python's csv module) come out alike with and without a new scan.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/ini_file.h"
#include "tests/project/cli_sandbox.h"
#include "tests/project/sitemap_checks.h"
#include "tests/support/nginx_server.h"
#include "tests/support/shell_command.h"

namespace velmora {
namespace {

const std::string kSource = VELMORA_SOURCE_DIR;

TEST(CliAddress, NewProjectScansLikeTheBundledExampleProject) {
  // The extra nginx rule answers /old-catalogue.html with a 301 to /products/, so both projects
  // meet the same redirect.
  test::NginxServer nginx(kSource + "/resources/examples/site",
                          "location = /old-catalogue.html { return 301 /products/; }\n");
  Sandbox box;
  const RunResult made = box.Run({"--new-project", "made.ini", nginx.base_url(), "--save-to", "made-copy"});
  ASSERT_EQ(made.status, 0) << made.err;
  // The project file gets owner read and write only.
  EXPECT_EQ(fs::status(box.Path("made.ini")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // A second --new-project on the same file without --force fails with status 1 and names --force.
  const RunResult again = box.Run({"--new-project", "made.ini", "http://elsewhere.example/"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("exists; --force replaces it"), std::string::npos) << again.err;

  IniFile example;
  ASSERT_TRUE(example.LoadFromFile(kSource + "/resources/examples/harbour-lights.ini"));
  // The bundled example is pointed at the local server and a sandbox copy folder, so both scans
  // see the same site.
  example.WriteString("Scanner", "RootPath", nginx.base_url());
  example.WriteString("Scanner", "SaveFilesPath", box.Path("copy").string() + "/");
  ASSERT_TRUE(example.SaveToFile(box.Path("example.ini")));

  for (const char* project : {":made.ini", ":example.ini"}) {
    const RunResult scan = box.Run({"-scan", "-save", "-hide", project});
    ASSERT_EQ(scan.status, 0) << project << "\n" << scan.err;
  }
  const SavedData made_data = ReadDataFiles(box.Path("made.ini").string());
  // The two projects must record the same internal addresses with the same codes; keys are
  // relative to the root, query included.
  EXPECT_EQ(made_data.internal, ReadDataFiles(box.Path("example.ini").string()).internal);
  EXPECT_EQ(made_data.internal.at("products/lamp.html?colour=brass"), 200);
  EXPECT_TRUE(fs::exists(box.Path("made-copy/products/lantern.html")));
}

// Rows of a CSV file as Python's csv module reads them: address, response code, title.
std::vector<std::vector<std::string>> CsvRowsByPython(const fs::path& file) {
  // Python decodes strictly as UTF-8, so a bad byte sequence fails the script; it asserts every
  // row has the header's width and prints fields 0, 2 and 9 of each data row, tab-separated.
  const std::string script =
      "import csv, sys\n"
      "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8', errors='strict')))\n"
      "assert all(len(row) == len(rows[0]) for row in rows), 'ragged rows'\n"
      "for row in rows[1:]: print(row[0], row[2], row[9], sep='\\t')\n";
  const test::ShellResult result =
      test::RunShell("python3 -c " + test::ShellQuote(script) + " " + test::ShellQuote(file.string()));
  // A non-zero status means Python refused the file; its message is in the output.
  EXPECT_EQ(result.status, 0) << result.output;
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(result.output);
  // Each printed line becomes one row, split back on the tabs.
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

TEST(CliAddress, MirrorThenExportsWithAndWithoutAScan) {
  test::NginxServer nginx(kSource + "/tests/fixtures/project/sitemap-site");
  const std::string root = nginx.base_url();
  Sandbox box;
  const RunResult mirror = box.Run({"--mirror", root, "mirror"});
  ASSERT_EQ(mirror.status, 0) << mirror.err;
  EXPECT_TRUE(fs::exists(box.Path("mirror/copy/about.html")));
  // Mirroring into the same folder again is refused with status 1 and a hint naming the command
  // that rescans the existing project.
  const RunResult twice = box.Run({"--mirror", root, "mirror"});
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(twice.err.find("exists; --force replaces it, or scan the mirror again with: -scan -save -hide :" +
                           box.Path("mirror/project.ini").string()),
            std::string::npos)
      << twice.err;
  EXPECT_NE(mirror.err.find("open file://" + box.Path("mirror/copy/index.html").string()), std::string::npos)
      << mirror.err;

  // robots.txt obeyed and titles kept, so the exports can show both.
  const std::string project = box.Path("mirror/project.ini").string();
  IniFile ini;
  ASSERT_TRUE(ini.LoadFromFile(project));
  ini.WriteBool("Scanner", "RobotsFileObey", true);
  ini.WriteBool("Scanner", "StoreContentTitles", true);
  // Saved with mode 0600, the same owner-only permissions a new project is written with.
  ASSERT_TRUE(ini.SaveToFile(project, 0600));
  const RunResult scan =
      box.Run({"-scan", "-save", ":mirror/project.ini", "--export-sitemap", "site.xml", "--export-csv=site.csv"});
  ASSERT_EQ(scan.status, 0) << scan.err;

  // The sitemap must validate against the protocol's schema.
  ASSERT_TRUE(SitemapValidates(box.Path("site.xml"), "sitemap.xsd"));
  // Left out: robots.txt's private folder, the noindex draft, the style sheet and the
  // missing page.
  const std::vector<std::string> pages = {root,
                                          root + "about.html",
                                          root + "caf%C3%A9.html",
                                          root + "index.html",
                                          root + "list.html?a=1&amp;b=2",
                                          root + "self.html"};
  // Sorted because only the set of locations is checked; the expected query keeps &amp; as the
  // locations appear in the XML text.
  std::vector<std::string> listed = SitemapLocations(box.Read("site.xml"));
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, pages) << box.Read("site.xml");

  const SavedData saved = ReadDataFiles(project);
  std::map<std::string, std::vector<std::string>> rows;
  for (const auto& row : CsvRowsByPython(box.Path("site.csv"))) rows[row.at(0)] = row;
  // The CSV holds one row per saved address, internal and external alike.
  EXPECT_EQ(rows.size(), saved.internal.size() + saved.external.size());
  // A title with a comma and quotes must come back whole through CSV quoting.
  EXPECT_EQ(rows[root], (std::vector<std::string>{root, "200", "Lamps, \"brass\", more"}));
  EXPECT_EQ(rows[root + "caf%C3%A9.html"].at(2), "Caf\xC3\xA9");
  // The noindex draft and the missing page are left out of the sitemap but still listed in the CSV
  // with their codes.
  EXPECT_EQ(rows[root + "draft.html"].at(1), "200");
  EXPECT_EQ(rows[root + "missing.html"].at(1), "404");

  // Without a scan the exports come from the saved website data, and agree.
  const RunResult reopened =
      box.Run({":mirror/project.ini", "--export-csv", "again.csv", "--export-sitemap", "again.xml"});
  ASSERT_EQ(reopened.status, 0) << reopened.err;
  EXPECT_EQ(box.Read("again.csv"), box.Read("site.csv"));
  EXPECT_EQ(box.Read("again.xml"), box.Read("site.xml"));
}

TEST(CliAddress, ProblemsAreNamedAndNothingIsWritten) {
  Sandbox box;
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--mirror", "ftp://h.example/"},
       "the address 'ftp://h.example/' is neither http://, https:// nor a local folder"},
      {{"--new-project", "x.ini"}, "option '--new-project' requires FILE and ADDRESS"},
      {{"--export-csv", "x.csv"}, "an export needs a project: :PROJECT, --new-project or --mirror"},
      {{"--mirrror", "h.example"}, "unrecognized option '--mirrror'"},
  };
  for (const auto& [args, problem] : cases) {
    const RunResult run = box.Run(args);
    EXPECT_EQ(run.status, 1) << args[0];
    // Each problem is printed after the program name prefix.
    EXPECT_NE(run.err.find("velmora: " + problem), std::string::npos) << run.err;
  }
  // A refused command line leaves neither the project nor the export behind.
  EXPECT_FALSE(fs::exists(box.Path("x.ini")));
  EXPECT_FALSE(fs::exists(box.Path("x.csv")));
  // A project that cannot be read leaves no export behind.
  const RunResult missing = box.Run({":nowhere.ini", "--export-csv", "x.csv"});
  // An unreadable project exits with status 2 rather than 1.
  EXPECT_EQ(missing.status, 2) << missing.err;
  EXPECT_FALSE(fs::exists(box.Path("x.csv")));
}

}  // namespace
}  // namespace velmora
