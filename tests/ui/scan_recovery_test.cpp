// A scan's results outlive the window that made them: written to the recovery folder
// when the scan ends, offered by the next window, gone once saved or declined.

#include "project/scan_recovery.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <filesystem>
#include <map>

#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"
#include "sitedata/uri_tree.h"
#include "tests/support/nginx_server.h"
#include "tests/ui/window_fixture.h"

namespace velmora::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Every record of both trees: address to response code.
std::map<std::string, int> Records(const WebsiteData& data) {
  std::map<std::string, int> records;
  for (const TkxUriTree* tree : {data.Internal.get(), data.External.get()}) {
    TkxUriList list;
    TreeToList(*tree, list);
    for (int32_t i = 0; i < list.Count(); ++i) {
      records[std::string(list.Record(i)->GetFullAddress())] = list.Record(i)->ResponseCode;
    }
  }
  return records;
}

TEST(ScanRecovery, AScanLeftUnsavedIsOfferedByTheNextWindowAndRestoredOrForgotten) {
  NginxServer server(fs::path(VELMORA_SOURCE_DIR) / "resources/examples/site");
  for (const bool restore : {true, false}) {
    SCOPED_TRACE(restore ? "Yes" : "No");
    WindowFixture fixture;
    const std::string project =
        fixture.Dir().Write("site.ini", "[Scanner]\nRootPath=" + server.base_url() + "\nMaxConnections=2\n").string();
    const std::string root = fixture.Folders().RecoveryPath();
    std::map<std::string, int> scanned;
    {
      TFormFront& window = fixture.Window();
      ASSERT_TRUE(window.OpenProjectFile(project));
      EXPECT_FALSE(FindScanRecovery(root).has_value());
      window.findChild<QPushButton*>("btnScanStart")->click();
      ASSERT_TRUE(WaitUntil([&] { return !window.Scan().ScanRunning() && window.Modified(); }, 60s));
      scanned = Records(window.Data());
      ASSERT_GT(scanned.size(), 3u);
    }
    // The results are on disk the moment the scan ended, nothing saved yet.
    const std::optional<TScanRecovery> kept = FindScanRecovery(root);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->ProjectPath, project);
    EXPECT_TRUE(fs::is_regular_file(kept->Folder + "hotarea-normal.xml"));
    EXPECT_FALSE(fs::exists(fs::path(project).parent_path() / "site" / "hotarea-normal.xml"));

    // The first window is never closed, as after kill -9: a second one starts.
    TFormFront next(fixture.Folders());
    QString question;
    AnswerNextMessageBox(restore ? "Yes" : "No", &question);
    EXPECT_EQ(next.OfferScanRecovery(), restore);
    EXPECT_TRUE(question.contains(QString::fromStdString("\"" + project + "\""))) << question.toStdString();
    if (!restore) {
      EXPECT_FALSE(fs::exists(kept->Folder));
      EXPECT_TRUE(Records(next.Data()).empty());
      continue;
    }
    EXPECT_EQ(next.Project().FilePath, project);
    EXPECT_EQ(Records(next.Data()), scanned);
    EXPECT_TRUE(next.Modified());
    // Saving makes the copy redundant; a later start asks nothing.
    ASSERT_TRUE(next.SaveProjectTo(project));
    EXPECT_FALSE(fs::exists(kept->Folder));
    EXPECT_FALSE(TFormFront(fixture.Folders()).OfferScanRecovery());
  }
}

}  // namespace
}  // namespace velmora::test
