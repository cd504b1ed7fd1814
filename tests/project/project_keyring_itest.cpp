// The project's passwords in a real desktop keyring: a private session bus with an
// unlocked keyring daemon in a temporary home, and the scrambled form where none is.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "foundation/ini_file.h"
#include "project/program_log.h"
#include "project/program_options.h"
#include "project/project_file.h"
#include "project/project_file_format.h"
#include "project/project_file_password.h"
#include "project/secret_store.h"
#include "tests/support/temp_dir.h"
#include "text/language_controller.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// dbus-run-session over a shell that starts the keyring daemon, unlocks it with a
// password on its standard input and then waits. The whole process group ends with the
// object, and the daemon quits when its bus goes. One per test process: the keyring
// library keeps its first session connection for the life of the process.
class PrivateKeyring {
 public:
  explicit PrivateKeyring(const fs::path& home) {
    const fs::path address_file = home / "bus-address";
    for (const char* sub : {"data", "config", "cache", "runtime"}) fs::create_directories(home / sub);
    fs::permissions(home / "runtime", fs::perms::owner_all);
    const std::string script =
        "printf keyring-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 && "
        "printf %s \"$DBUS_SESSION_BUS_ADDRESS\" >'" +
        address_file.string() + ".part' && mv '" + address_file.string() + ".part' '" + address_file.string() +
        "' && exec sleep 600";
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      setenv("HOME", home.c_str(), 1);
      setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
      setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
      setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
      execlp("dbus-run-session", "dbus-run-session", "--", "sh", "-c", script.c_str(), nullptr);
      _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!fs::exists(address_file) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
    address_ = ReadWholeFile(address_file).value_or("");
  }
  ~PrivateKeyring() {
    if (pid_ > 0) {
      kill(-pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  PrivateKeyring(const PrivateKeyring&) = delete;
  PrivateKeyring& operator=(const PrivateKeyring&) = delete;

  const std::string& Address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

class AnswerOk : public TProjectQuestions {
 public:
  TProjectAnswer Ask(TProjectQuestionKind, TProjectQuestionButtons, const std::string&) override {
    return TProjectAnswer::Ok;
  }
};

class ProjectKeyringTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new test::TempDir;
    keyring_ = new PrivateKeyring(home_->path());
  }
  static void TearDownTestSuite() {
    delete keyring_;
    delete home_;
  }

  ProjectKeyringTest() {
    // The session bus is the private one, unless a test takes it away.
    setenv("DBUS_SESSION_BUS_ADDRESS", keyring_->Address().c_str(), 1);
    language_.SetFlags(kLgFlagBuiltInServesDefault);
    file_.GroupKey = "lab.example";
    file_.Log = &log_;
    file_.Open({}, true);
  }

  std::string PathOf(const std::string& name) const { return (dir_.path() / name).string(); }
  std::string StoredValue(const std::string& name, const char* key) const {
    IniFile ini;
    EXPECT_TRUE(ini.LoadFromFile(PathOf(name)));
    return ini.FindValue("Scanner", key).value_or("<missing>");
  }
  std::string LogText() const {
    std::string text;
    for (const std::string& line : log_.LogStrings()) text += line + "\n";
    return text;
  }
  // Reopens `name` in the same project object, as the File menu does.
  void Reopen(const std::string& name) {
    ASSERT_TRUE(file_.New());
    ASSERT_TRUE(file_.Open(PathOf(name), false));
  }

  static test::TempDir* home_;
  static PrivateKeyring* keyring_;
  test::TempDir dir_;
  TProjectOptions options_;
  TProgramOptions program_;
  WebsiteData data_;
  AnswerOk questions_;
  TkxlgLanguageController language_;
  TkxLogging log_;
  TProjectFile file_{
      options_,  program_,
      data_,     questions_,
      language_, TProjectDefaultsContext{PathOf("program/"), PathOf("tools/"), PathOf("temp/"), PathOf("dict/")}};
};

test::TempDir* ProjectKeyringTest::home_ = nullptr;
PrivateKeyring* ProjectKeyringTest::keyring_ = nullptr;

TEST_F(ProjectKeyringTest, WithAKeyringTheFileHoldsOnlyReferencesThatFollowTheFile) {
  ASSERT_FALSE(keyring_->Address().empty()) << "the private bus with its keyring daemon did not start";
  options_.Password = "  basic secret ";
  options_.ProxyPass = "proxy secret";
  options_.LoginFieldsValues = "user=me&password=form secret";
  ASSERT_TRUE(file_.Save(PathOf("shop.ini")));

  const std::string text = dir_.Read("shop.ini");
  const std::string basic = StoredValue("shop.ini", "Password");
  const std::string proxy = StoredValue("shop.ini", "ProxyPass");
  EXPECT_TRUE(basic.starts_with(kSecretReferencePrefix)) << basic;
  EXPECT_TRUE(proxy.starts_with(kSecretReferencePrefix)) << proxy;
  EXPECT_NE(basic, proxy);
  EXPECT_TRUE(StoredValue("shop.ini", "LoginFieldsValues").starts_with(kSecretReferencePrefix));
  EXPECT_EQ(text.find("form secret"), std::string::npos);
  for (const std::string plain : {"basic secret", "proxy secret"}) {
    EXPECT_EQ(text.find(plain), std::string::npos) << plain;
    EXPECT_EQ(text.find(EncodeProjectPassword(plain, "lab.example", "shop.ini")), std::string::npos) << plain;
  }
  EXPECT_EQ(LogText().find("keyring"), std::string::npos) << LogText();

  Reopen("shop.ini");
  EXPECT_EQ(options_.Password, "basic secret");
  EXPECT_EQ(options_.ProxyPass, "proxy secret");
  EXPECT_EQ(options_.LoginFieldsValues, "user=me&password=form secret");

  // Saving again keeps the items; a moved and renamed file still finds them, which
  // the scrambled form (bound to the file name) never did.
  options_.ProxyPass = "new proxy secret";
  ASSERT_TRUE(file_.Save(PathOf("shop.ini")));
  EXPECT_EQ(StoredValue("shop.ini", "Password"), basic);
  EXPECT_EQ(StoredValue("shop.ini", "ProxyPass"), proxy);
  fs::create_directory(dir_.path() / "moved");
  fs::rename(PathOf("shop.ini"), PathOf("moved/renamed.ini"));
  Reopen("moved/renamed.ini");
  EXPECT_EQ(options_.Password, "basic secret");
  EXPECT_EQ(options_.ProxyPass, "new proxy secret");

  // An emptied password leaves the file and the keyring.
  options_.ProxyPass.clear();
  ASSERT_TRUE(file_.Save(PathOf("moved/renamed.ini")));
  EXPECT_EQ(StoredValue("moved/renamed.ini", "ProxyPass"), "");
  EXPECT_EQ(OpenDesktopSecretStore()->Lookup(proxy.substr(kSecretReferencePrefix.size())), std::nullopt);
  EXPECT_EQ(OpenDesktopSecretStore()->Lookup(basic.substr(kSecretReferencePrefix.size())), "basic secret");
}

TEST_F(ProjectKeyringTest, WithoutABusPasswordsAreScrambledWithAWarningAndReferencesComeBackEmpty) {
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  options_.Password = "basic secret";
  ASSERT_TRUE(file_.Save(PathOf("server.ini")));
  const std::string stored = StoredValue("server.ini", "Password");
  EXPECT_EQ(DecodeProjectPassword(stored, "lab.example", "server.ini"), "basic secret");
  EXPECT_NE(LogText().find("No desktop keyring answered: the passwords of \"" + PathOf("server.ini") +
                           "\" stay in the file: scrambled"),
            std::string::npos)
      << LogText();
  EXPECT_EQ(LogText().find("basic secret"), std::string::npos);
  Reopen("server.ini");
  EXPECT_EQ(options_.Password, "basic secret");

  // A file saved where a keyring was, opened where none is: the password is empty and
  // the log says which one, instead of a reference read as a scrambled password.
  dir_.Write("desktop.ini", "[Scanner]\nPassword=keyring:0123abcd\nProxyPass=\n");
  Reopen("desktop.ini");
  EXPECT_EQ(options_.Password, "");
  EXPECT_NE(LogText().find("The password Password of \"" + PathOf("desktop.ini") + "\" is kept in the desktop keyring"),
            std::string::npos)
      << LogText();
}

TEST_F(ProjectKeyringTest, AnOlderScrambledFileOpensAndMovesIntoTheKeyringOnSave) {
  dir_.Write("old.ini", "[Misc]\nCryptPasswords=2005Dec\n[Scanner]\nProxyUser=me\nProxyPass=" +
                            EncodeProjectPassword("old proxy", "lab.example", "old.ini") +
                            "\nPassword=" + EncodeProjectPassword("old basic", "lab.example", "old.ini") + "\n");
  ASSERT_FALSE(keyring_->Address().empty()) << "the private bus with its keyring daemon did not start";
  Reopen("old.ini");
  EXPECT_EQ(options_.Password, "old basic");
  EXPECT_EQ(options_.ProxyPass, "old proxy");

  ASSERT_TRUE(file_.Save(PathOf("old.ini")));
  EXPECT_TRUE(StoredValue("old.ini", "Password").starts_with(kSecretReferencePrefix));
  EXPECT_TRUE(StoredValue("old.ini", "ProxyPass").starts_with(kSecretReferencePrefix));
  Reopen("old.ini");
  EXPECT_EQ(options_.Password, "old basic");
  EXPECT_EQ(options_.ProxyPass, "old proxy");
}

}  // namespace
}  // namespace velmora
