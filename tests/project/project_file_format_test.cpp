/*
 * Tests ReadProjectIni and WriteProjectIni, the reading and writing of a project's INI file.
 * ReadText parses text and reads it over a given TProjectOptions, so keys missing from the text
 * mostly keep the incoming values, while missing lists come out empty and login fields are reset.
 * The cases cover defaults, numbered list sections, named choices, clamping, which options carry
 * over from a previous project, password scrambling on write, and the order of sections and keys.
 */
#include "project/project_file_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/project_file_password.h"

namespace velmora {
namespace {

// Both strings enter password scrambling, so a file must be read with the same pair it was written
// with.
const TProjectPasswordKeys kKeys{"lab.example", "site.ini"};

// The options a file's text gives when read over a new project's defaults.
TProjectOptions ReadText(const std::string& text, TProjectOptions options = TProjectOptions()) {
  // options is taken by value, so the caller's options stay untouched and each call reads over its
  // own copy.
  ReadProjectIni(IniFile::Parse(text), kKeys, options);
  return options;
}

TEST(ProjectFileFormatTest, MissingKeysKeepTheDefaultsButMissingListsAreEmpty) {
  const TProjectOptions defaults;
  // Only one key is given; every other scalar keeps its default.
  const TProjectOptions read = ReadText("[Scanner]\nTimeOutRead=20000\n");
  EXPECT_EQ(read.TimeOutRead, 20000);
  EXPECT_EQ(read.TimeOutConnect, defaults.TimeOutConnect);
  EXPECT_TRUE(read.CaseSensitivePaths);
  EXPECT_EQ(read.RequestHeaderAcceptLanguage, "en-us,en,*");
  // A list without its section is no filter at all, not the defaults.
  ASSERT_EQ(defaults.ScanPathExts.size(), 35u);
  // ScanPathExts has 35 entries by default, yet a file without the section reads as an empty list.
  EXPECT_TRUE(read.ScanPathExts.empty());
  EXPECT_TRUE(read.DirIndexFileNames.empty());
  // No alternative texts: the user agent falls back to the built-in one.
  EXPECT_EQ(read.UserAgentID, DefaultUserAgentText());
}

TEST(ProjectFileFormatTest, ListSectionsReadUpToTheFirstMissingNumber) {
  // Lists are read from key 1 upward and stop at the first missing number: ScanPathExts stops
  // before 3, so 4=.asp is lost, and RootAliases starting at 2 reads empty. UserAgentID takes the
  // first of the UserAgentIDs.
  const TProjectOptions read = ReadText(
      "[Scanner.ScanPathExts]\n1=.htm\n2=.php\n4=.asp\n"
      "[Scanner.RootAliases]\n2=http://alias.example/\n"
      "[Scanner.UserAgentIDs]\n1=agent one\n2=agent two\n");
  EXPECT_EQ(read.ScanPathExts, (std::vector<std::string>{".htm", ".php"}));
  EXPECT_TRUE(read.RootAliases.empty());
  EXPECT_EQ(read.UserAgentID, "agent one");
}

TEST(ProjectFileFormatTest, ChoiceKeys) {
  struct Case {
    std::string text;
    TProjectScannerEngine engine;
    TProjectLinkConversion conversion;
  };
  // Names are matched case-sensitively: http_wininet maps to HttpSystem, and an unknown engine
  // name or "HTTP" keeps Auto. An unknown conversion name keeps Http, while a missing conversion
  // key reads as Disk.
  const std::vector<Case> cases{
      {"", TProjectScannerEngine::Auto, TProjectLinkConversion::Disk},  // missing conversion: offline browsing
      {"ScannerEngine=disk\nSaveFilesLinkConversion=none\n", TProjectScannerEngine::Disk, TProjectLinkConversion::None},
      {"ScannerEngine=http_wininet\nSaveFilesLinkConversion=http\n", TProjectScannerEngine::HttpSystem,
       TProjectLinkConversion::Http},
      {"ScannerEngine=http\nSaveFilesLinkConversion=disk\n", TProjectScannerEngine::Http, TProjectLinkConversion::Disk},
      // Unknown names leave the choice the defaults made.
      {"ScannerEngine=ftp\nSaveFilesLinkConversion=ftp\n", TProjectScannerEngine::Auto, TProjectLinkConversion::Http},
      {"ScannerEngine=HTTP\n", TProjectScannerEngine::Auto, TProjectLinkConversion::Disk},
  };
  for (const Case& c : cases) {
    const TProjectOptions read = ReadText("[Scanner]\n" + c.text);
    EXPECT_EQ(read.ScannerEngine, c.engine) << c.text;
    EXPECT_EQ(read.SaveFilesLinkConversion, c.conversion) << c.text;
  }
  // The constructor's default is Http, so the Disk for a missing key comes from the reader.
  EXPECT_EQ(TProjectOptions().SaveFilesLinkConversion, TProjectLinkConversion::Http);
}

TEST(ProjectFileFormatTest, MaxConnectionsFollowsItsLimit) {
  struct Case {
    std::string text;
    bool limited;
    int32_t connections;
  };
  // With the limit on, MaxConnections is held to 1..31: 50 gives 31, 0 gives 1, and a non-number
  // gives 7. With the limit off the range is 0..100: 500 gives 100 and -4 gives 0.
  const std::vector<Case> cases{
      {"MaxConnectionsLim=1\nMaxConnections=50\n", true, 31},
      {"MaxConnectionsLim=0\nMaxConnections=50\n", false, 50},
      {"MaxConnectionsLim=1\nMaxConnections=0\n", true, 1},
      {"MaxConnectionsLim=0\nMaxConnections=0\n", false, 0},
      {"MaxConnectionsLim=0\nMaxConnections=500\n", false, 100},
      {"MaxConnectionsLim=0\nMaxConnections=-4\n", false, 0},
      {"MaxConnectionsLim=1\nMaxConnections=many\n", true, 7},
  };
  for (const Case& c : cases) {
    const TProjectOptions read = ReadText("[Scanner]\n" + c.text);
    EXPECT_EQ(read.MaxConnectionsLim, c.limited) << c.text;
    EXPECT_EQ(read.MaxConnections, c.connections) << c.text;
  }
  // Without the key the limit of the previous project stays, and with it the range.
  TProjectOptions previous;
  previous.MaxConnectionsLim = false;
  // The previous project had the limit off, so 50 is read unclamped.
  EXPECT_EQ(ReadText("[Scanner]\nMaxConnections=50\n", previous).MaxConnections, 50);
}

TEST(ProjectFileFormatTest, ValuesAreReadAsTheirTypes) {
  // Booleans are read as numbers: 0 is false, any other number is true, and a non-number keeps the
  // default. ConnectTryCount is raised to 1, ProxyPort is cut to 65535 and a negative depth
  // becomes -1.
  const TProjectOptions read = ReadText(
      "[Scanner]\nAllowCookies=0\nAllowRedirects=yes\nRobotsFileObey=2\nConnectTryCount=0\nProxyPort=70000\n"
      "ScanDepthLevelPaths=-7\nIgnorePathsCharsCount=100\nAllowInvalidCertificates=1\n");
  EXPECT_FALSE(read.AllowCookies);
  EXPECT_TRUE(read.AllowRedirects);  // not a number: the default
  EXPECT_TRUE(read.RobotsFileObey);  // any non-zero number
  EXPECT_EQ(read.ConnectTryCount, 1);
  EXPECT_EQ(read.ProxyPort, 65535);
  EXPECT_EQ(read.ScanDepthLevelPaths, -1);
  EXPECT_EQ(read.IgnorePathsCharsCount, 100);
  EXPECT_TRUE(read.AllowInvalidCertificates);
}

TEST(ProjectFileFormatTest, SitemapsAreReadByNewProjectsOnly) {
  EXPECT_TRUE(TProjectOptions().ReadSitemaps);
  // A file written before the key existed keeps the scans it was made for.
  EXPECT_FALSE(ReadText("[Scanner]\nRobotsFileObey=1\n").ReadSitemaps);
  EXPECT_TRUE(ReadText("[Scanner]\nReadSitemaps=1\n").ReadSitemaps);
  // A new project's file carries the key, so reading it back keeps sitemaps on.
  IniFile ini;
  WriteProjectIni(TProjectOptions(), kKeys, ini);
  TProjectOptions reading;
  reading.ReadSitemaps = false;
  // Reading starts with ReadSitemaps false, so only the written key can turn it on.
  EXPECT_TRUE(ReadText(ini.ToText(), reading).ReadSitemaps);
}

TEST(ProjectFileFormatTest, ScanBoundsDefaultToSafeLimitsAndClampIntoTheirRanges) {
  const TProjectOptions defaults = ReadText("[Scanner]\n");
  EXPECT_EQ(defaults.MaxResponseSizePages, 256);
  EXPECT_EQ(defaults.MaxResponseSizeFiles, 2047);
  EXPECT_EQ(defaults.TimeOutTransfer, 600000);
  EXPECT_EQ(defaults.MaxAddresses, 0);
  const TProjectOptions read =
      ReadText("[Scanner]\nMaxResponseSizePages=0\nMaxResponseSizeFiles=5000\nTimeOutTransfer=-1\nMaxAddresses=50\n");
  EXPECT_EQ(read.MaxResponseSizePages, 0);
  EXPECT_EQ(read.MaxResponseSizeFiles, 2047);  // the body length stays within 31 bits
  EXPECT_EQ(read.TimeOutTransfer, 0);
  EXPECT_EQ(read.MaxAddresses, 50);
}

TEST(ProjectFileFormatTest, LoginKeysDoNotInheritAndOutsideOptionsDo) {
  // The previous project sets both login fields and outside options; the read must clear the login
  // ones and keep the others, since the file names none of them.
  TProjectOptions previous;
  previous.LoginPath = "/login";
  previous.Username = "someone";
  previous.LoginBasicAuthHeaders = true;
  previous.SaveFilesDefaultName = "index.html";
  previous.OverrideUserAgent = "viewer";
  previous.ToolGoogleHosts = {"www.search.example"};
  const TProjectOptions read = ReadText("[Scanner]\nRootPath=http://127.0.0.1/\n", previous);
  EXPECT_EQ(read.LoginPath, "");
  EXPECT_EQ(read.Username, "");
  EXPECT_FALSE(read.LoginBasicAuthHeaders);
  EXPECT_EQ(read.SaveFilesDefaultName, "index.html");
  EXPECT_EQ(read.OverrideUserAgent, "viewer");
  EXPECT_EQ(read.ToolGoogleHosts, (std::vector<std::string>{"www.search.example"}));

  // A file that names these options replaces them, even with an empty value.
  const TProjectOptions replaced =
      ReadText("[Data.Keywords.ToolGoogleHosts]\n1=other.example\n[Data]\nOverrideUserAgent=\n", previous);
  EXPECT_EQ(replaced.ToolGoogleHosts, (std::vector<std::string>{"other.example"}));
  EXPECT_EQ(replaced.OverrideUserAgent, "");
}

TEST(ProjectFileFormatTest, WrittenProjectReadsBackWhole) {
  TProjectOptions written;
  // Every field set here differs from its default, so a match after reading can only come through
  // the file.
  written.Created = 1'700'000'000;
  written.Modified = 1'700'000'600;
  written.ScannerEngine = TProjectScannerEngine::Disk;
  written.SaveFilesLinkConversion = TProjectLinkConversion::None;
  written.MaxConnectionsLim = false;
  written.MaxConnections = 64;
  written.RootPath = "http://127.0.0.1:8080/shop/";
  written.ProxyPass = "proxy secret";
  written.Password = "p&<ss>";
  written.StartPaths = {"/a", "/b"};
  // Written empty, so the section is left out, and the reader must then clear the alias it starts
  // with.
  written.RootAliases.clear();
  written.IgnorePaths = {"::mypics[0-9]*/"};
  written.OverrideUserAgent = "viewer";
  written.AllowInvalidCertificates = true;
  IniFile ini;
  WriteProjectIni(written, kKeys, ini);
  // Passwords never appear in the clear.
  const std::string text = ini.ToText();
  EXPECT_EQ(text.find("proxy secret"), std::string::npos);
  EXPECT_FALSE(ini.SectionExists("Scanner.RootAliases"));
  EXPECT_EQ(ini.ReadString("Misc", "CryptPasswords", ""), "2005Dec");

  TProjectOptions read;
  // The reader starts from values opposite to the written ones, so each match shows the file
  // carried the value.
  read.MaxConnectionsLim = true;
  read.RootAliases = {"http://left.over/"};
  ReadProjectIni(IniFile::Parse(text), kKeys, read);
  EXPECT_EQ(read.Created, written.Created);
  EXPECT_EQ(read.Modified, written.Modified);
  EXPECT_EQ(read.ScannerEngine, TProjectScannerEngine::Disk);
  EXPECT_EQ(read.SaveFilesLinkConversion, TProjectLinkConversion::None);
  EXPECT_FALSE(read.MaxConnectionsLim);
  EXPECT_EQ(read.MaxConnections, 64);
  EXPECT_EQ(read.RootPath, written.RootPath);
  EXPECT_EQ(read.ProxyPass, "proxy secret");
  EXPECT_EQ(read.Password, "p&<ss>");
  EXPECT_EQ(read.StartPaths, written.StartPaths);
  EXPECT_TRUE(read.RootAliases.empty());
  EXPECT_EQ(read.IgnorePaths, written.IgnorePaths);
  EXPECT_EQ(read.ScanPathExts, written.ScanPathExts);
  EXPECT_EQ(read.ListPathExts, written.ListPathExts);
  EXPECT_EQ(read.OverrideUserAgent, "viewer");
  EXPECT_TRUE(read.AllowInvalidCertificates);
}

TEST(ProjectFileFormatTest, SectionsAndKeysInFileOrder) {
  TProjectOptions options;
  options.StartPaths = {"/start"};
  options.ToolGoogleHosts = {"hosts.example"};
  IniFile ini;
  WriteProjectIni(options, kKeys, ini);
  // Misc and Scanner lead the file, and the Data keyword lists come just before the Data section,
  // which closes it.
  const std::vector<std::string> sections = ini.SectionNames();
  ASSERT_GE(sections.size(), 4u);
  EXPECT_EQ(sections[0], "Misc");
  EXPECT_EQ(sections[1], "Scanner");
  EXPECT_EQ(sections[sections.size() - 2], "Data.Keywords.ToolGoogleHosts");
  EXPECT_EQ(sections.back(), "Data");
  EXPECT_EQ(ini.KeyNames("Misc"), (std::vector<std::string>{"ProjectCreated", "ProjectModified", "SavedWithVersion",
                                                            "CryptPasswords", "CryptDataXML"}));
  const std::vector<std::string> scanner = ini.KeyNames("Scanner");
  // The 83 of the option pages, AllowInvalidCertificates, ReadSitemaps, the four bounds
  // of a scan, SaveFilesRemoveGone and RenderScripts.
  ASSERT_EQ(scanner.size(), 91u);
  EXPECT_EQ(scanner.front(), "ScanResume");
  // Key order within Scanner is fixed: MaxConnections is the tenth key.
  EXPECT_EQ(scanner[9], "MaxConnections");
  EXPECT_EQ(scanner.back(), "RenderScripts");
}

}  // namespace
}  // namespace velmora
