#pragma once

// The "Core data" page of the website data views: the fields of the selected address
// record in plain words, and, after "Edit", the buttons that correct them by hand. "Save" of the title, the last
// modified time and the state flags, and the "..." buttons, change every selected
// record; "Test" and "Fetch" work on the focused record and show it again.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace velmora {

class TkxUriContainerBox;
class TkxUriInfo;
class TkxUriNode;

// What one request of the address answered.
struct TRecordTestAnswer {
  uint8_t ResponseCode = 0;  // table index
  double LastModified = 0;   // days since 1899-12-30, local time; 0 = unknown
};

class TRecordDetailsPage : public QWidget {
 public:
  explicit TRecordDetailsPage(QWidget* parent = nullptr);

  // Fills the fields from the focused node (nullptr: empty fields, buttons disabled).
  void ShowNode(TkxUriNode* node);
  TkxUriNode* Node() const { return node_; }

  // The records every "Save" and "..." applies to: the selected ones.
  std::function<std::vector<TkxUriInfo*>()> SelectedRecords;
  // The shown rows of these records changed.
  std::function<void(const std::vector<TkxUriInfo*>&)> RecordsChanged;
  // The node's name or the tree's root address changed: the rows must be arranged again.
  std::function<void()> TreeChanged;
  // Asks for a text (prompt, prefilled value); nullopt when cancelled.
  std::function<std::optional<QString>(const QString& prompt, const QString& value)> AskText;
  // Requests `address` once with the project's engine and user agent.
  std::function<TRecordTestAnswer(const std::string& address)> TestAddress;
  // The root address in the engine's canonical form.
  std::function<std::string(const std::string& typed)> CanonicalRoot;
  // The scan's shared values (importance scale, scan time); may be null.
  const TkxUriContainerBox* Box = nullptr;

  // "404 Not Found"; "Folder – not requested" for a folder made for the tree (no record,
  // or code 0); "Not requested" for -1.
  static QString CodeInWords(const TkxUriInfo* record);
  // "yyyy-MM-dd hh:mm:ss", or "unknown" for 0 (no date).
  static QString DateInWords(double days);
  QPushButton* EditButton() const { return edit_; }

  // Days since 1899-12-30 (local time) and back, as the records keep dates.
  static QDateTime DateTimeOfDays(double days);
  static double DaysOfDateTime(const QDateTime& time);

 private:
  // The parts of the page, top to bottom.
  void AddRecordFields();
  void AddLastModifiedRow(QGridLayout& grid);
  void AddStateFlags(QGridLayout& grid);
  QLineEdit* AddField(const char* name, const char* caption, const char* hint = nullptr);
  QPushButton* AddButton(const char* name, const char* caption, std::function<void()> action);
  void Apply(const std::function<void(TkxUriInfo*)>& change);
  void SaveFullAddress();
  void SaveSubAddress();
  void AskResponseCode();
  void AskScore(bool importance);
  void Test(bool last_modified);
  void Refresh();
  // Shows the editing controls or the plain fields, as "Edit" says.
  void ShowMode(const TkxUriNode* node);

  TkxUriNode* node_ = nullptr;
  QLineEdit* full_ = nullptr;
  QLineEdit* part_ = nullptr;
  QLineEdit* code_ = nullptr;
  QLineEdit* title_ = nullptr;
  QLineEdit* sub_ = nullptr;
  QLineEdit* importance_ = nullptr;
  QLineEdit* change_freq_ = nullptr;
  QDateEdit* modified_date_ = nullptr;
  QTimeEdit* modified_time_ = nullptr;
  QLineEdit* modified_text_ = nullptr;
  QPushButton* edit_ = nullptr;
  QLineEdit* redirect_ = nullptr;
  std::vector<QCheckBox*> flags_;
  std::vector<QPushButton*> buttons_;
  QPushButton* full_save_ = nullptr;
  QPushButton* sub_save_ = nullptr;
  int row_ = 0;
  int column_ = 0;
};

}  // namespace velmora
