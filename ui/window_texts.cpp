/*
 * Gathers the translatable texts of a window's named objects and sets them again from the current
 * language. Collect walks the window's children once, and each Add registers the built-in text as
 * the default language's text and stores a setter. Apply then looks each entry up and calls its
 * setter. Calling Collect again appends a second entry for every object.
 */
#include "ui/window_texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>

#include "text/language_controller.h"

namespace velmora {

TWindowTexts::TWindowTexts(TkxlgLanguageController& language, std::string file, std::string form_section)
    : language_(language), file_(std::move(file)), form_section_(std::move(form_section)) {}

void TWindowTexts::Add(QObject* object, const char* kind, const char* suffix, const QString& text,
                       std::function<void(QObject*, const QString&)> set) {
  // The object name forms the key, so unnamed objects are skipped; empty texts are skipped too,
  // since there is nothing to translate.
  if (object->objectName().isEmpty() || text.isEmpty()) return;
  // For example, with form section "__FrontMain" a button named StartButton gets section
  // "____Controls__FrontMain" and key "StartButton.Caption".
  Entry entry{object, std::string(kind) + form_section_, object->objectName().toStdString() + suffix,
              text.toStdString(), std::move(set)};
  // The text seen at collection is kept as Default and passed to GetGuiText again in Apply.
  language_.RegisterDefaultGuiText(file_, entry.Section, entry.Default, entry.Key);
  entries_.push_back(std::move(entry));
}

template <class Control>
void TWindowTexts::AddCaptions(QObject* window, QString (Control::*get)() const, void (Control::*set)(const QString&)) {
  for (Control* control : window->findChildren<Control*>()) {
    Add(control, "____Controls", ".Caption", (control->*get)(),
        [set](QObject* o, const QString& t) { (static_cast<Control*>(o)->*set)(t); });
  }
}

void TWindowTexts::Collect(QObject* window) {
  for (QAction* action : window->findChildren<QAction*>()) {
    if (action->menu() != nullptr) continue;  // a submenu's caption is its menu's
    Add(action, "____Actions", ".Caption", action->text(),
        [](QObject* o, const QString& t) { static_cast<QAction*>(o)->setText(t); });
    // A QAction's tooltip defaults to its text, so a tooltip equal to the caption counts as no
    // hint and is skipped.
    Add(action, "____Actions", ".Hint", action->toolTip() != action->text() ? action->toolTip() : QString(),
        [](QObject* o, const QString& t) { static_cast<QAction*>(o)->setToolTip(t); });
  }
  for (QMenu* menu : window->findChildren<QMenu*>()) {
    Add(menu, "____Menus", ".Caption", menu->title(),
        [](QObject* o, const QString& t) { static_cast<QMenu*>(o)->setTitle(t); });
  }
  // Check boxes and radio buttons are QAbstractButtons, so this one call covers them.
  AddCaptions<QAbstractButton>(window, &QAbstractButton::text, &QAbstractButton::setText);
  AddCaptions<QGroupBox>(window, &QGroupBox::title, &QGroupBox::setTitle);
  AddCaptions<QLabel>(window, &QLabel::text, &QLabel::setText);
  for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
    for (int i = 0; i < tabs->count(); ++i) {
      QWidget* page = tabs->widget(i);
      // A tab's caption belongs to the QTabWidget, not the page, so the setter looks up the page's
      // index again when applied and skips pages no longer in the tabs.
      Add(page, "____Controls", ".Caption", tabs->tabText(i), [tabs](QObject* o, const QString& t) {
        const int index = tabs->indexOf(static_cast<QWidget*>(o));
        if (index >= 0) tabs->setTabText(index, t);
      });
    }
  }
}

void TWindowTexts::Apply() {
  for (const Entry& entry : entries_) {
    // QPointer becomes null once its object is destroyed, so entries for deleted objects are
    // skipped.
    if (entry.Object.isNull()) continue;
    entry.Set(entry.Object,
              QString::fromStdString(language_.GetGuiText(file_, entry.Section, entry.Default, entry.Key)));
  }
}

}  // namespace velmora
