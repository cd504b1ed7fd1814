// The settings a new project's scan runs with, and the key table that carries each
// option into the crawl settings record.

#include "project/scan_settings.h"

#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "project/project_file_format.h"
#include "project/project_options.h"
#include "project/scan_preparation.h"
#include "tests/support/temp_dir.h"
#include "text/language_controller.h"

namespace velmora {
namespace {

using Rec = TkxWebSiteLinksFetcher_Options;
using Field = std::variant<bool Rec::*, int32_t Rec::*, std::string Rec::*>;
using Value = std::variant<bool, int32_t, std::string>;

// One table row pairs the key's printable name with a pointer to a record member of any of the
// three field types and the value that member must hold, so a single table covers flags, numbers
// and text.
struct Expected {
  std::string_view name;
  Field field;
  Value value;
  bool scan_only = false;  // set by the preparation from the machine, not a record default
};

// std::visit picks whichever member pointer the variant holds, reads record.*member and wraps the
// result back into Value, so every row compares with one EXPECT_EQ. A bool field yields the bool
// alternative, so a row must give true or false, not 1, or the variants hold different types and
// compare unequal.
Value ValueOf(const Rec& record, const Field& field) {
  return std::visit([&](auto member) { return Value(record.*member); }, field);
}

// What a user's first scan runs with. A change here is a change of the product's
// behaviour and belongs in the release notes.
const std::vector<Expected>& NewProjectScan() {
  // The function-local static is built once, on the first call, so DefaultUserAgentText() is also
  // evaluated only then; later calls return the same vector by reference.
  static const std::vector<Expected> table = {
      {"MaxConnections", &Rec::MaxConnections, 7},
      {"CrawlDelayConnect", &Rec::CrawlDelayConnect, 0},
      {"TimeOutConnect", &Rec::TimeOutConnect, 10000},
      {"TimeOutRead", &Rec::TimeOutRead, 15000},
      {"ConnectTryWait", &Rec::ConnectTryWait, 5000},
      {"ConnectTryCount", &Rec::ConnectTryCount, 3},
      {"MaxResponseSizePages", &Rec::MaxResponseSizePages, 256},
      {"MaxResponseSizeFiles", &Rec::MaxResponseSizeFiles, 2047},
      {"TimeOutTransfer", &Rec::TimeOutTransfer, 600000},
      {"MaxAddresses", &Rec::MaxAddresses, 0},
      {"ProxyPort", &Rec::ProxyPort, 8080},
      {"ScanDepthLevelPaths", &Rec::ScanDepthLevelPaths, -1},
      {"ListDepthLevelPaths", &Rec::ListDepthLevelPaths, -1},
      {"IgnorePathsCharsCount", &Rec::IgnorePathsCharsCount, 384},
      {"ConnectUseGetNoHead", &Rec::ConnectUseGetNoHead, true},
      {"ConnectUsePersistent", &Rec::ConnectUsePersistent, true},
      {"CaseSensitivePaths", &Rec::CaseSensitivePaths, true},
      {"AllowRedirects", &Rec::AllowRedirects, true},
      {"AllowCookies", &Rec::AllowCookies, true},
      {"AllowGZipDeflate", &Rec::AllowGZipDeflate, false},
      {"CrawlErrorPaths", &Rec::CrawlErrorPaths, false},
      {"VerifyExternalLinks", &Rec::VerifyExternalLinks, false},
      {"SearchLinksAllTags", &Rec::SearchLinksAllTags, true},
      {"SearchLinksFormTags", &Rec::SearchLinksFormTags, false},
      {"SearchLinksJavascript", &Rec::SearchLinksJavascript, true},
      {"SearchLinksJavascriptEx", &Rec::SearchLinksJavascriptEx, true},
      {"SearchLinksFlashSWF", &Rec::SearchLinksFlashSWF, false},
      {"FixURLsWithDefPortDefined", &Rec::FixURLsWithDefPortDefined, true},
      {"FixURLsWithIncorrectWWW", &Rec::FixURLsWithIncorrectWWW, true},
      {"FixURLsWithIncorrectProtocol", &Rec::FixURLsWithIncorrectProtocol, true},
      {"FixURLsWithIncorrectRoot", &Rec::FixURLsWithIncorrectRoot, true},
      {"FixURLsEnsureUrlEncodingPath", &Rec::FixURLsEnsureUrlEncodingPath, true},
      {"FixURLsEnsureUrlEncodingQuery", &Rec::FixURLsEnsureUrlEncodingQuery, true},
      {"ApplyFiltersWebmasterOutput", &Rec::ApplyFiltersWebmasterOutput, true},
      {"RobotsFileHitTest", &Rec::RobotsFileHitTest, true},
      {"RobotsFileObey", &Rec::RobotsFileObey, false},
      {"RobotsMetaObeyNoIndex", &Rec::RobotsMetaObeyNoIndex, false},
      {"RobotsLinkObeyCanonical", &Rec::RobotsLinkObeyCanonical, false},
      {"ReadSitemaps", &Rec::ReadSitemaps, true},
      {"CrawlerConsiderIFrameAlsoAsLink", &Rec::CrawlerConsiderIFrameAlsoAsLink, true},
      {"IgnoreDynamicCircular", &Rec::IgnoreDynamicCircular, true},
      {"CutoutLinksPageGetParamsPartInternal", &Rec::CutoutLinksPageGetParamsPartInternal, false},
      {"CutoutLinksPageRelativePartInternal", &Rec::CutoutLinksPageRelativePartInternal, true},
      {"CutoutLinksPageRelativePartExternal", &Rec::CutoutLinksPageRelativePartExternal, true},
      {"CorrectLinksBackSlashInternal", &Rec::CorrectLinksBackSlashInternal, true},
      {"CorrectLinksMultiSlashInternal", &Rec::CorrectLinksMultiSlashInternal, true},
      {"CutoutLinksPageSessionVarsPartInternal", &Rec::CutoutLinksPageSessionVarsPartInternal, true},
      {"DirIndexFileNamesIsDup", &Rec::DirIndexFileNamesIsDup, false},
      {"AllowInvalidCertificates", &Rec::AllowInvalidCertificates, false},
      {"RemoveGoneFiles", &Rec::RemoveGoneFiles, false},
      {"RequestHeaderAcceptLanguage", &Rec::RequestHeaderAcceptLanguage, std::string("en-us,en,*")},
      {"SaveFilesLinkConversion", &Rec::SaveFilesLinkConversion, std::string("/")},
      {"SaveFilesLinkExtConversionHtml", &Rec::SaveFilesLinkExtConversionHtml, std::string(".html")},
      {"ProxyAddress", &Rec::ProxyAddress, std::string()},
      {"UserAgentID", &Rec::UserAgentID, DefaultUserAgentText(), true},
  };
  return table;
}

class NewProjectSettings : public ::testing::Test {
 protected:
  // Each test gets its own temporary folder, and its temp subfolder path, ending in a slash,
  // serves as both the new-project default and the preparation context's data root temp folder.
  NewProjectSettings() {
    // Writing a placeholder file gives the temp subfolder a file, so the folder exists on disk
    // before it is handed out as the temp folder.
    temp_.Write("temp/.keep", "");
    defaults_.TempFolder = (temp_.path() / "temp").string() + "/";
    options_.ApplyNewProjectDefaults(defaults_);
    // RootPath is set after the defaults are applied, so whatever ApplyNewProjectDefaults left in
    // it is replaced.
    options_.RootPath = "http://example.com/";
    // The context only holds pointers to the fixture's own questions and language objects, which
    // live as long as the fixture does.
    context_.Questions = &questions_;
    context_.Language = &language_;
    context_.DataRootTempFolder = defaults_.TempFolder;
  }

  test::TempDir temp_;
  TProjectDefaultsContext defaults_;
  TProjectOptions options_;
  TProjectQuestionsHeadless questions_{nullptr, std::cerr};
  TkxlgLanguageController language_;
  TScanPreparationContext context_;
};

// The prepared record is checked row by row against the table, and rows not marked scan_only are
// also checked against a default-constructed record.
TEST_F(NewProjectSettings, ScanJobRunsWithTheProductDefaults) {
  Rec record;
  ASSERT_TRUE(PrepareScanJob(options_, context_, record));
  // A default-constructed record, used to check that the record's own defaults already equal the
  // product defaults.
  const Rec fresh;
  for (const Expected& row : NewProjectScan()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ValueOf(record, row.field), row.value);
    // A record made without a project (a bench, a tool) runs as a user's first scan.
    if (!row.scan_only) {
      EXPECT_EQ(ValueOf(fresh, row.field), row.value);
    }
  }
  // The save path comes from the context's temp folder, the same slash-terminated path as the
  // project default.
  EXPECT_EQ(record.SaveFilesPath, defaults_.TempFolder);
}

// Each option reaches its own record field and no other: one option at a time takes a
// value other than its default, and the filled record differs from the default scan's
// in exactly the field the table names.
TEST_F(NewProjectSettings, EachOptionFillsItsOwnField) {
  // The baseline comes from FillScanSettings alone, with no preparation, so it holds only what the
  // options themselves fill.
  Rec baseline;
  FillScanSettings(options_, baseline);
  // Only fields that the key table points at are compared. The lambda returns the names of the
  // keys whose field differs from the baseline.
  auto filled_fields_differing = [&](const Rec& record) {
    std::set<std::string_view> differing;
    for (const TProjectScannerKey& key : ProjectScannerKeys()) {
      if ((key.FillsFlag != nullptr && record.*key.FillsFlag != baseline.*key.FillsFlag) ||
          (key.FillsNumber != nullptr && record.*key.FillsNumber != baseline.*key.FillsNumber) ||
          (key.FillsText != nullptr && record.*key.FillsText != baseline.*key.FillsText)) {
        differing.insert(key.Key);
      }
    }
    return differing;
  };
  for (const TProjectScannerKey& key : ProjectScannerKeys()) {
    // Keys that fill no field are skipped here; the next test requires each of them to be listed
    // by name.
    if (key.FillsFlag == nullptr && key.FillsNumber == nullptr && key.FillsText == nullptr) continue;
    SCOPED_TRACE(key.Key);
    // Each key changes a fresh copy of the options, so exactly one option differs from the
    // baseline.
    TProjectOptions changed = options_;
    if (key.FillsFlag != nullptr) changed.*key.Flag = !(changed.*key.Flag);
    // The number moves to key.Max, or to key.Min when it already sits at Max. With Min 1 and Max
    // 100, a default of 100 becomes 1 and a default of 7 becomes 100, so the value always changes
    // as long as Min and Max differ.
    if (key.FillsNumber != nullptr) changed.*key.Number = changed.*key.Number == key.Max ? key.Min : key.Max;
    // Appending a suffix changes the text even when it starts empty.
    if (key.FillsText != nullptr) changed.*key.Text += "-changed";
    Rec record;
    FillScanSettings(changed, record);
    // The set must hold exactly this key. It comes out empty when FillScanSettings never copies
    // the option, and it holds two names when two keys point at the same record field.
    EXPECT_EQ(filled_fields_differing(record), std::set<std::string_view>{key.Key});
  }
}

// A key added to the project file either names the record field it fills or is listed
// here as an option the scan gets another way (or never).
TEST(ScanSettingsKeys, EveryKeyFillsAFieldOrIsKnownToNeedNone) {
  // Options that reach the scan some other way or not at all. The two SaveFilesLink entries are
  // among them, so the key table does not carry them into the record.
  const std::set<std::string_view> reach_the_scan_otherwise = {
      "ScanResume",       "ScanResume_ErrorFix",     "ScanRefresh",
      "ScannerEngine",    "MaxConnectionsLim",       "CreateScanLogFile",
      "StorePagesMemory", "ServiceW3CValidateHTML",  "ServiceW3CValidateCSS",
      "RootPath",         "ExternalSSLToolEnabled",  "ExternalSSLToolLegal",
      "SpellCheckEnable", "SaveFilesLinkConversion", "SaveFilesLinkExtConversionHtml"};
  for (const TProjectScannerKey& key : ProjectScannerKeys()) {
    const bool fills = key.FillsFlag != nullptr || key.FillsNumber != nullptr || key.FillsText != nullptr;
    // Each key must either fill a field or be on the list, never both and never neither.
    EXPECT_NE(fills, reach_the_scan_otherwise.contains(key.Key)) << key.Key;
  }
}

}  // namespace
}  // namespace velmora
