#pragma once

// The page a new copy starts from: the site's address, the folder the copy goes into
// (named after the site until the person types another), whole site or this folder
// only, robots.txt, connections and Start. Enter in either field starts. A problem with
// the address or the folder shows under the fields and nothing starts; the fields keep
// what was typed. "All settings" leads to every option page.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>
#include <functional>

#include "ui/start_copy_plan.h"

class QFormLayout;

namespace velmora {

class TkxlgLanguageController;

class TStartPage : public QWidget {
 public:
  // `home` is the folder default destinations are made in.
  TStartPage(TkxlgLanguageController& language, QString home, QWidget* parent = nullptr);

  // A checked plan, its folders made: the window starts the copy.
  std::function<void(const TStartCopyPlan&)> StartCopy;
  // "All settings".
  std::function<void()> AllSettings;
  // "…" beside the destination: a folder chosen by the person, or empty.
  std::function<QString(const QString& current)> ChooseFolder;

  // Empties the fields for a new project: no address, robots.txt obeyed, `connections`.
  void Reset(int connections);
  // Checks the fields; shows the problem, or hands the plan to StartCopy. True when it
  // was handed over.
  bool TryStart();

  QLineEdit* AddressField() const { return address_; }
  QLineEdit* DestinationField() const { return destination_; }
  QLabel* ProblemLabel() const { return problem_; }

 private:
  QFormLayout* BuildForm();
  void AddressEdited(const QString& text);
  void ShowProblem(const TStartCopyCheck& check);

  TkxlgLanguageController& language_;
  QString home_;
  QLineEdit* address_;
  QLineEdit* destination_;
  QRadioButton* whole_site_;
  QRadioButton* this_folder_;
  QCheckBox* robots_;
  QSpinBox* connections_;
  QLabel* problem_;
  // The destination follows the address until it is typed or chosen by hand.
  bool destination_chosen_ = false;
};

}  // namespace velmora
