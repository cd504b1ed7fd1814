#pragma once

// The translatable texts of a window: the captions and hints of its named actions,
// menus, buttons, check boxes, group boxes, labels and tab pages. Collecting registers
// each built-in text as the default language's text; applying sets every text from the
// current language (the built-in text while the built-in language is current).

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

class TkxlgLanguageController;

class TWindowTexts {
 public:
  // `form_section` names the window in the language files ("__FrontMain").
  TWindowTexts(TkxlgLanguageController& language, std::string file, std::string form_section);

  // Collects every named object below `window` (call once, when the window is built).
  void Collect(QObject* window);
  // Sets every collected text from the current language.
  void Apply();

 private:
  struct Entry {
    QPointer<QObject> Object;
    std::string Section;  // "____Actions", "____Menus" or "____Controls", then the form section
    std::string Key;      // object name + ".Caption" or ".Hint"
    std::string Default;
    std::function<void(QObject*, const QString&)> Set;
  };
  void Add(QObject* object, const char* kind, const char* suffix, const QString& text,
           std::function<void(QObject*, const QString&)> set);
  // The captions of every named control of one kind below `window`.
  template <class Control>
  void AddCaptions(QObject* window, QString (Control::*get)() const, void (Control::*set)(const QString&));

  TkxlgLanguageController& language_;
  std::string file_;
  std::string form_section_;
  std::vector<Entry> entries_;
};

}  // namespace velmora
