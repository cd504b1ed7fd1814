/*
 * Checks the browse helpers. Under Auto the typed text picks a folder dialog for drive or rooted
 * paths, even with spaces around them, and the browser otherwise, while Http and Disk decide
 * whatever the text. BrowserAddressFor keeps a scheme-led address in any letter case and gives
 * about:blank otherwise. BrowseKindOf knows only some option names.
 */
#include "ui/browse_buttons.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(BrowseButtons, TheEngineChoiceOrUnderAutoDetectTheTextPicksFolderDialogOrBrowser) {
  struct Case {
    TProjectScannerEngine Engine;
    const char* Text;
    bool Folder;
  };
  for (const Case& c : {Case{TProjectScannerEngine::Auto, "C:\\site", true},
                        Case{TProjectScannerEngine::Auto, "  /srv/www/site ", true},
                        Case{TProjectScannerEngine::Auto, "www.example.com/", false},
                        Case{TProjectScannerEngine::Http, "/srv/www", false},
                        Case{TProjectScannerEngine::Disk, "http://example.com/", true}}) {
    EXPECT_EQ(AddressBrowseIsFolder(c.Engine, c.Text), c.Folder) << c.Text;
  }
  EXPECT_EQ(BrowserAddressFor("HTTPS://example.com/a"), "HTTPS://example.com/a");
  EXPECT_EQ(BrowserAddressFor("www.example.com/"), "about:blank");
  EXPECT_FALSE(BrowseKindOf("MaxConnections").has_value());
  EXPECT_EQ(BrowseKindOf("SaveFilesPath"), TBrowseKind::Folder);
}

}  // namespace
}  // namespace velmora
