// Every option of the project file survives the window's save and open: each control is
// set to a value other than its new-project default, the project is saved, a new project
// resets the controls, and opening the file brings every value back.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <map>

#include "tests/ui/window_fixture.h"
#include "ui/list_option_box.h"

namespace velmora::test {
namespace {

constexpr char kRoot[] = "http://127.0.0.1/site/";

// Values the preparation that runs at open leaves as they are: a root directory, start
// paths that end with it, an alias list that starts with it, a web engine for a web root,
// search hosts that end with "/".
std::map<std::string, QString> FixedValues(const std::string& save_folder) {
  return {{"RootPath", kRoot},
          {"SaveFilesPath", QString::fromStdString(save_folder)},
          {"ScannerEngine", "1"},
          {"Scanner.StartPaths", QString("http://127.0.0.1/site/docs/|") + kRoot},
          {"Scanner.AllowPaths", "docs/"},
          {"Scanner.RootAliases", kRoot},
          {"Data.Keywords.ToolGoogleHosts", "hosts.example/|other.example/"}};
}

QString ValueText(QWidget* control) {
  if (auto* box = qobject_cast<QCheckBox*>(control)) return box->isChecked() ? "1" : "0";
  if (auto* number = qobject_cast<QSpinBox*>(control)) return QString::number(number->value());
  if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
  if (auto* choice = qobject_cast<QComboBox*>(control)) return QString::number(choice->currentIndex());
  if (auto* list = dynamic_cast<TListOptionBox*>(control)) {
    QStringList items;
    for (const std::string& item : list->Items()) items << QString::fromStdString(item);
    return items.join('|');
  }
  ADD_FAILURE() << "no value for " << control->objectName().toStdString();
  return {};
}

// Sets a value different from the current (default) one and returns it as text.
QString SetOtherValue(QWidget* control, const QString& fixed) {
  const std::string name = control->objectName().toStdString();
  if (auto* box = qobject_cast<QCheckBox*>(control)) {
    box->setChecked(!box->isChecked());
  } else if (auto* number = qobject_cast<QSpinBox*>(control)) {
    number->setValue(number->value() == number->minimum() ? number->maximum() : number->minimum());
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(fixed.isEmpty() ? QString::fromStdString("value of " + name) : fixed);
  } else if (auto* choice = qobject_cast<QComboBox*>(control)) {
    choice->setCurrentIndex(fixed.isEmpty() ? (choice->currentIndex() + 1) % choice->count() : fixed.toInt());
  } else if (auto* list = dynamic_cast<TListOptionBox*>(control)) {
    std::vector<std::string> items;
    const QString joined = fixed.isEmpty() ? QString::fromStdString("first " + name + "|second " + name) : fixed;
    for (const QString& item : joined.split('|')) items.push_back(item.toStdString());
    list->SetItems(items);
  }
  return ValueText(control);
}

TEST(OptionRoundTrip, EveryProjectOptionSurvivesSaveAndOpen) {
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  const std::string save_folder = (fixture.Dir().path() / "copy").string() + "/";
  std::filesystem::create_directories(save_folder);
  const std::map<std::string, QString> fixed = FixedValues(save_folder);

  std::map<std::string, QString> expected;
  int project_file_options = 0;
  for (const TOptionControl& bound : window.Bindings().Controls()) {
    if (!bound.InProjectFile) continue;
    ++project_file_options;
    const std::string key(bound.Placement.Key);
    const QString before = ValueText(bound.Control);
    auto fixed_value = fixed.find(key);
    expected[key] = SetOtherValue(bound.Control, fixed_value == fixed.end() ? QString() : fixed_value->second);
    EXPECT_NE(expected[key], before) << key << " kept its default";
  }
  // Every "Scanner" key, every list section and the "Data" key has a control.
  EXPECT_EQ(project_file_options, static_cast<int>(ProjectScannerKeys().size() + ProjectListSections().size()) + 1);

  const std::string path = (fixture.Dir().path() / "all-options.ini").string();
  ASSERT_TRUE(window.SaveProjectTo(path));
  ASSERT_TRUE(window.NewProject());
  int reset = 0;
  for (const TOptionControl& bound : window.Bindings().Controls()) {
    if (bound.InProjectFile && ValueText(bound.Control) != expected[std::string(bound.Placement.Key)]) ++reset;
  }
  // All but the four options outside the new-project reset went back to their defaults.
  EXPECT_EQ(reset, project_file_options - 4);

  ASSERT_TRUE(window.OpenProjectFile(path));
  for (const TOptionControl& bound : window.Bindings().Controls()) {
    if (!bound.InProjectFile) continue;
    const std::string key(bound.Placement.Key);
    EXPECT_EQ(ValueText(bound.Control).toStdString(), expected[key].toStdString()) << key;
  }
}

}  // namespace
}  // namespace velmora::test
