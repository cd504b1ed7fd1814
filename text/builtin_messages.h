/*
 * Defines the built-in messages as constant TkxlgMessage values, each giving a language file, a
 * section, a key name, the English default text and an optional placeholder style. The functions
 * below hand these to a TkxlgLanguageController, which stores them as default-language texts and
 * returns translations through GetMessage. The message box helpers turn a standard caption into a
 * lookup in the dialog section these messages use. ReadDateTimeWords gathers the sixteen time-unit
 * words into fixed arrays.
 */
#pragma once

// The built-in English messages shared by the program's windows and the common
// dialogs, as the default language's texts, and helpers built on them.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "text/language_controller.h"

namespace velmora {

// clang-format off
inline constexpr TkxlgMessage kLgMsgNotAvailableShort{kLgFileGeneral, "__MixedText__CoreTerms", "NotAvailableShort", "N/A", ""};
// A message whose last field is empty has no template style. RegisterDefaultMessage then writes no
// __Template key for it, and GetMessage returns its text without filling placeholders.
inline constexpr TkxlgMessage kLgMsgDefaultLC{kLgFileGeneral, "__MixedText__CoreTerms", "DefaultLC", "default", ""};
inline constexpr TkxlgMessage kLgMsgStatus{kLgFileGeneral, "__MixedText__CoreTerms", "Status", "Status", ""};
inline constexpr TkxlgMessage kLgMsgReady{kLgFileGeneral, "__MixedText__CoreTerms", "Ready", "Ready", ""};
inline constexpr TkxlgMessage kLgMsgDone{kLgFileGeneral, "__MixedText__CoreTerms", "Done", "Done", ""};
inline constexpr TkxlgMessage kLgMsgPreparing{kLgFileGeneral, "__MixedText__CoreTerms", "Preparing", "Preparing", ""};
inline constexpr TkxlgMessage kLgMsgWorking{kLgFileGeneral, "__MixedText__CoreTerms", "Working", "Working", ""};
// In the language file the section gets a StrsRes prefix. This text is therefore stored as
// NewProjectLC__Value under StrsRes__MixedText__ManageProjects.
inline constexpr TkxlgMessage kLgMsgNewProjectLC{kLgFileGeneral, "__MixedText__ManageProjects", "NewProjectLC", "new project", ""};
inline constexpr TkxlgMessage kLgMsgNoProjectLoaded{kLgFileGeneral, "__MixedText__ManageProjects", "NoProjectLoaded", "N/A - no project loaded - settings copied from default project", ""};
inline constexpr TkxlgMessage kLgMsgDialogFileTypeProjectFilesSL{kLgFileGeneral, "__MixedText__ManageProjects", "DialogFileTypeProjectFilesSL", "project files", ""};
// The curly style makes GetMessage replace {dynDirFilePathName} with the variable of that name,
// matched ignoring case. If no such variable exists, the braces are dropped and the bare name
// stays in the text.
inline constexpr TkxlgMessage kLgMsgProjectFileExistsReplace{kLgFileGeneral, "__MixedText__ManageProjects", "ProjectFileExistsReplace", "The file \"{dynDirFilePathName}\" already exists. Replace it?", kLgStyleCurly};
inline constexpr TkxlgMessage kLgMsgProjectFilesDoesNotExist{kLgFileGeneral, "__MixedText__ManageProjects", "ProjectFilesDoesNotExist", "The project file \"{dynDirFilePathName}\" does not exist. A new project will be created instead.", kLgStyleCurly};
// This shares its placeholder with the unnamed variant below; callers choose between the two.
inline constexpr TkxlgMessage kLgMsgSaveChangesProjectNamed{kLgFileGeneral, "__MixedText__ManageProjects", "SaveChangesProjectNamed", "Save project \"{dynDirFilePathName}\" changes?", kLgStyleCurly};
inline constexpr TkxlgMessage kLgMsgSaveChangesProject{kLgFileGeneral, "__MixedText__ManageProjects", "SaveChangesProject", "Save project changes?", ""};
// This one lives in the ManageFiles section, not with the project messages, so translators find it
// there.
inline constexpr TkxlgMessage kLgMsgSaveFileChanges{kLgFileGeneral, "__MixedText__ManageFiles", "SaveFileChanges", "Save file \"{dynDirFilePathName}\" changes?", kLgStyleCurly};
// The name, not the default text, is the key translation files use. Renaming an entry makes
// existing translations miss it and fall back to the English text.
inline constexpr TkxlgMessage kLgMsgFileTypeCSV_GenericShort{kLgFileGeneral, "__MixedText__FileTypes", "FileTypeCSV_GenericShort", "CSV file", ""};
inline constexpr TkxlgMessage kLgMsgFileTypeCSV{kLgFileGeneral, "__MixedText__FileTypes", "FileTypeCSV", "Comma separated values", ""};
inline constexpr TkxlgMessage kLgMsgFileTypeTSV{kLgFileGeneral, "__MixedText__FileTypes", "FileTypeTSV", "Tab separated values", ""};
inline constexpr TkxlgMessage kLgMsgFileTypeSSV{kLgFileGeneral, "__MixedText__FileTypes", "FileTypeSSV", "Semi colon separated values", ""};
inline constexpr TkxlgMessage kLgMsgFileTypeIni{kLgFileGeneral, "__MixedText__FileTypes", "FileTypeIni", "Ini file", ""};
inline constexpr TkxlgMessage kLgMsgFileTypeXML{kLgFileGeneral, "__MixedText__FileTypes", "FileTypeXML", "XML file", ""};
inline constexpr TkxlgMessage kLgMsgFileTypeHTML{kLgFileGeneral, "__MixedText__FileTypes", "FileTypeHTML", "HTML file", ""};
inline constexpr TkxlgMessage kLgMsgFileTypeText{kLgFileGeneral, "__MixedText__FileTypes", "FileTypeText", "Text file", ""};
inline constexpr TkxlgMessage kLgMsgFileTypeBMP{kLgFileGeneral, "__MixedText__FileTypes", "FileTypeBMP", "Bitmap image file", ""};
inline constexpr TkxlgMessage kLgMsgUTF8Encoded{kLgFileGeneral, "__MixedText__FileTypes", "UTF8Encoded", "UTF8 encoded", ""};
// The date and time words are listed singular first, then plural. ReadDateTimeWords keeps its own
// tables in this same order.
inline constexpr TkxlgMessage kLgMsgGenericYear{kLgFileGeneral, "__MixedText__DateTime", "GenericYear", "year", ""};
inline constexpr TkxlgMessage kLgMsgGenericMonth{kLgFileGeneral, "__MixedText__DateTime", "GenericMonth", "month", ""};
inline constexpr TkxlgMessage kLgMsgGenericWeek{kLgFileGeneral, "__MixedText__DateTime", "GenericWeek", "week", ""};
inline constexpr TkxlgMessage kLgMsgGenericDay{kLgFileGeneral, "__MixedText__DateTime", "GenericDay", "day", ""};
inline constexpr TkxlgMessage kLgMsgGenericHour{kLgFileGeneral, "__MixedText__DateTime", "GenericHour", "hour", ""};
// The name is the stored key and must stay spelled as it is, or translated files stop matching it.
inline constexpr TkxlgMessage kLgMsgGenericMinut{kLgFileGeneral, "__MixedText__DateTime", "GenericMinut", "minute", ""};
inline constexpr TkxlgMessage kLgMsgGenericSecond{kLgFileGeneral, "__MixedText__DateTime", "GenericSecond", "second", ""};
inline constexpr TkxlgMessage kLgMsgGenericMiliSecond{kLgFileGeneral, "__MixedText__DateTime", "GenericMiliSecond", "millisecond", ""};
// Each plural word has its own key, so a translation can use any form without depending on the
// singular.
inline constexpr TkxlgMessage kLgMsgGenericYears{kLgFileGeneral, "__MixedText__DateTime", "GenericYears", "years", ""};
inline constexpr TkxlgMessage kLgMsgGenericMonths{kLgFileGeneral, "__MixedText__DateTime", "GenericMonths", "months", ""};
inline constexpr TkxlgMessage kLgMsgGenericWeeks{kLgFileGeneral, "__MixedText__DateTime", "GenericWeeks", "weeks", ""};
inline constexpr TkxlgMessage kLgMsgGenericDays{kLgFileGeneral, "__MixedText__DateTime", "GenericDays", "days", ""};
inline constexpr TkxlgMessage kLgMsgGenericHours{kLgFileGeneral, "__MixedText__DateTime", "GenericHours", "hours", ""};
inline constexpr TkxlgMessage kLgMsgGenericMinuts{kLgFileGeneral, "__MixedText__DateTime", "GenericMinuts", "minutes", ""};
inline constexpr TkxlgMessage kLgMsgGenericSeconds{kLgFileGeneral, "__MixedText__DateTime", "GenericSeconds", "seconds", ""};
inline constexpr TkxlgMessage kLgMsgGenericMiliSeconds{kLgFileGeneral, "__MixedText__DateTime", "GenericMiliSeconds", "milliseconds", ""};
// This section string equals kDialogSection, so MessageBoxCaptionText("Warning") finds the value
// registered here.
inline constexpr TkxlgMessage kLgMsgWarning{kLgFileGeneral, "__MixedText__Dialogs__VCL__RS", "Warning", "Warning", ""};
inline constexpr TkxlgMessage kLgMsgError{kLgFileGeneral, "__MixedText__Dialogs__VCL__RS", "Error", "Error", ""};
inline constexpr TkxlgMessage kLgMsgInformation{kLgFileGeneral, "__MixedText__Dialogs__VCL__RS", "Information", "Information", ""};
inline constexpr TkxlgMessage kLgMsgConfirm{kLgFileGeneral, "__MixedText__Dialogs__VCL__RS", "Confirm", "Confirm", ""};
// The & stays in the text, while MessageBoxButtonKey strips it. "&Yes" therefore maps to the name
// Yes.
inline constexpr TkxlgMessage kLgMsgYes{kLgFileGeneral, "__MixedText__Dialogs__VCL__RS", "Yes", "&Yes", ""};
inline constexpr TkxlgMessage kLgMsgNo{kLgFileGeneral, "__MixedText__Dialogs__VCL__RS", "No", "&No", ""};
// OK has no & marker, so its caption and key are the same.
inline constexpr TkxlgMessage kLgMsgOK{kLgFileGeneral, "__MixedText__Dialogs__VCL__RS", "OK", "OK", ""};
inline constexpr TkxlgMessage kLgMsgCancel{kLgFileGeneral, "__MixedText__Dialogs__VCL__RS", "Cancel", "Cancel", ""};
inline constexpr TkxlgMessage kLgMsgAbort{kLgFileGeneral, "__MixedText__Dialogs__VCL__RS", "Abort", "&Abort", ""};
inline constexpr TkxlgMessage kLgMsgRetry{kLgFileGeneral, "__MixedText__Dialogs__VCL__RS", "Retry", "&Retry", ""};
inline constexpr TkxlgMessage kLgMsgIgnore{kLgFileGeneral, "__MixedText__Dialogs__VCL__RS", "Ignore", "&Ignore", ""};
inline constexpr TkxlgMessage kLgMsgAll{kLgFileGeneral, "__MixedText__Dialogs__VCL__RS", "All", "&All", ""};
// The names here drop spaces and the & marker, so they equal MessageBoxButtonKey of their
// defaults: "N&o to All" gives NotoAll and "Yes to &All" gives YestoAll.
inline constexpr TkxlgMessage kLgMsgNotoAll{kLgFileGeneral, "__MixedText__Dialogs__VCL__RS", "NotoAll", "N&o to All", ""};
inline constexpr TkxlgMessage kLgMsgYestoAll{kLgFileGeneral, "__MixedText__Dialogs__VCL__RS", "YestoAll", "Yes to &All", ""};
inline constexpr TkxlgMessage kLgMsgHelp{kLgFileGeneral, "__MixedText__Dialogs__VCL__RS", "Help", "&Help", ""};
inline constexpr TkxlgMessage kLgMsgClose{kLgFileGeneral, "__MixedText__Dialogs__VCL__RS", "Close", "&Close", ""};
// The Texts__RS section is separate from the button section, so these keys never collide with a
// button caption key.
inline constexpr TkxlgMessage kLgMsgDialogFindTextContinueTop{kLgFileGeneral, "__MixedText__Dialogs__Texts__RS", "DialogFindTextContinueTop", "\"{dynDialogFindText}\" not found. Restart search from top?", kLgStyleCurly};
inline constexpr TkxlgMessage kLgMsgDialogFindTextContinueBottom{kLgFileGeneral, "__MixedText__Dialogs__Texts__RS", "DialogFindTextContinueBottom", "\"{dynDialogFindText}\" not found. Restart search from bottom?", kLgStyleCurly};
inline constexpr TkxlgMessage kLgMsgDialogReplaceTextContinue{kLgFileGeneral, "__MixedText__Dialogs__Texts__RS", "DialogReplaceTextContinue", "Replace \"{dynDialogFindText}\" with \"{dynDialogReplaceText}\"?", kLgStyleCurly};
// This text has three different placeholders. Each name is filled once, and every occurrence of
// that name is replaced in the same step.
inline constexpr TkxlgMessage kLgMsgDialogReplaceTextAllDone{kLgFileGeneral, "__MixedText__Dialogs__Texts__RS", "DialogReplaceTextAllDone", "Replaced \"{dynDialogFindText}\" with \"{dynDialogReplaceText}\" {dynDialogReplaceCount} places!", kLgStyleCurly};
// These use kLgFileShared, so their lookups open a different language file than the General
// entries. The controller caches one entry per language and file pair.
inline constexpr TkxlgMessage kLgMsgErrorOccuredDetails{kLgFileShared, "__MessageText__Module", "ErrorOccuredDetails", "Error occurred", ""};
inline constexpr TkxlgMessage kLgMsgOpenBrowserMoreInfo{kLgFileShared, "__MessageText__Module", "OpenBrowserMoreInfo", "Open browser to view more information?", ""};
inline constexpr TkxlgMessage kLgMsgProblemViewDetails{kLgFileShared, "__MessageText__Module", "ProblemViewDetails", "Problem occurred. View details?", ""};
inline constexpr TkxlgMessage kLgMsgNoErrorMessageText{kLgFileShared, "__MessageText__Module", "NoErrorMessageText", "No message", ""};
inline constexpr TkxlgMessage kLgMsgSelectOutputDir{kLgFileShared, "__MixedText__Module", "SelectOutputDir", "Select output directory", ""};
// kLgFileProgram selects a third language file for texts of the main front window.
inline constexpr TkxlgMessage kLgMsgWebsiteScanPost{kLgFileProgram, "__MixedText__FrontMain", "WebsiteScanPost", "Crunching data (may take some time)", ""};
// Both this and kLgMsgAboutCaption use the name Caption. They stay apart only because their
// sections differ.
inline constexpr TkxlgMessage kLgMsgCheckUpdatesCaption{kLgFileShared, "__MixedText__CheckUpdates", "Caption", "Checking for updates...", ""};
// The placeholder has no dyn prefix, but it is filled the same way, from whatever variable or
// provider is registered under that name.
inline constexpr TkxlgMessage kLgMsgCheckUpdatesDistributedBy{kLgFileShared, "__MixedText__CheckUpdates", "DistributedBy", "Distributed by {CompanyNameLong}", kLgStyleCurly};
inline constexpr TkxlgMessage kLgMsgCheckUpdatesRights{kLgFileShared, "__MixedText__CheckUpdates", "Rights", "Copyright {CopyrightTime} {CopyrightHolders}. All rights reserved.", kLgStyleCurly};
inline constexpr TkxlgMessage kLgMsgAboutCaption{kLgFileShared, "__MixedText__About", "Caption", "About {ProgramNameShort}", kLgStyleCurly};
inline constexpr TkxlgMessage kLgMsgAboutSaveDataTitle{kLgFileShared, "__MixedText__About", "SaveDataTitle", "Save data", ""};
// The line break in the default passes through IniEscapeValue when registered and through
// IniUnescapeValue when read back.
inline constexpr TkxlgMessage kLgMsgAboutSaveDataFailed{kLgFileShared, "__MixedText__About", "SaveDataFailed", "The file could not be written:\r\n{dynDirFilePathName}", kLgStyleCurly};
// The four count messages share {dynCount}, so one variable set before the call serves all of
// them.
inline constexpr TkxlgMessage kLgMsgDataLinksTo{kLgFileProgram, "__MixedText__FrontMain", "DataLinksTo", "Links to {dynCount} pages", kLgStyleCurly};
inline constexpr TkxlgMessage kLgMsgDataLinkedFrom{kLgFileProgram, "__MixedText__FrontMain", "DataLinkedFrom", "Linked from {dynCount} pages", kLgStyleCurly};
inline constexpr TkxlgMessage kLgMsgDataSourcedFrom{kLgFileProgram, "__MixedText__FrontMain", "DataSourcedFrom", "Used from {dynCount} pages", kLgStyleCurly};
inline constexpr TkxlgMessage kLgMsgDataDoneFromCount{kLgFileProgram, "__MixedText__FrontMain", "DataDoneFromCount", "Count {dynCount}", kLgStyleCurly};
inline constexpr TkxlgMessage kLgMsgRedirectedFrom{kLgFileProgram, "__MixedText__FrontMain", "RedirectedFrom", "Redirected from", ""};
// This entry is declared last but is still registered, since kBuiltInMessages lists it.
inline constexpr TkxlgMessage kLgMsgNoHelpAvailableTopic{kLgFileShared, "__MixedText__Module", "NoHelpAvailableTopic", "No help available for this topic.", ""};  // clang-format on

// Every message above.
std::span<const TkxlgMessage* const> BuiltInMessages();
// Registers every message above as the default language's text.
void RegisterBuiltInMessages(TkxlgLanguageController& controller);

// The key of a message box button: the caption's ASCII letters and digits ("&Yes" ->
// "Yes", "N&o to All" -> "NotoAll").
std::string MessageBoxButtonKey(std::string_view caption);
// A standard message box's caption ("Error", "Confirm", ...) and button caption
// ("&Yes", "OK", ...) in the current language.
std::string MessageBoxCaptionText(TkxlgLanguageController& controller, std::string_view caption);
// Unlike the caption variant, this looks the text up under MessageBoxButtonKey(caption) and falls
// back to the raw caption.
std::string MessageBoxButtonText(TkxlgLanguageController& controller, std::string_view caption);

// The date and time words of the progress display, singular and plural, in the order
// year, month, week, day, hour, minute, second, millisecond.
struct TkxlgDateTimeWords {
  // Index 0 is year and index 7 is millisecond.
  std::array<std::string, 8> Singular;
  // Uses the same index order as Singular, so Plural[i] is the plural of Singular[i].
  std::array<std::string, 8> Plural;
};
// Each word comes from GetMessage with its built-in default, so a missing translation yields the
// English word.
TkxlgDateTimeWords ReadDateTimeWords(TkxlgLanguageController& controller);

}  // namespace velmora
