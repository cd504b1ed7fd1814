/*
 * Keeps the ordered list of built-in messages and the functions that hand them to a
 * TkxlgLanguageController. RegisterBuiltInMessages writes each default text into the
 * default-language files the controller holds in memory. The message box helpers map a standard
 * caption or button text to a key in the dialog section and look it up there. ReadDateTimeWords
 * fetches the sixteen time-unit words in the order TkxlgDateTimeWords expects.
 */
#include "text/builtin_messages.h"

#include "foundation/ascii_text.h"

namespace velmora {

namespace {

// Holds pointers to the header's inline constants, so no message is copied. It includes each
// constant exactly once, although NoHelpAvailableTopic and WebsiteScanPost sit in a different
// position than in the header.
constexpr const TkxlgMessage* kBuiltInMessages[] = {
    &kLgMsgNotAvailableShort,
    &kLgMsgDefaultLC,
    &kLgMsgStatus,
    &kLgMsgReady,
    &kLgMsgDone,
    &kLgMsgPreparing,
    &kLgMsgWorking,
    &kLgMsgNewProjectLC,
    &kLgMsgNoProjectLoaded,
    &kLgMsgDialogFileTypeProjectFilesSL,
    &kLgMsgProjectFileExistsReplace,
    &kLgMsgProjectFilesDoesNotExist,
    &kLgMsgSaveChangesProjectNamed,
    &kLgMsgSaveChangesProject,
    &kLgMsgSaveFileChanges,
    &kLgMsgFileTypeCSV_GenericShort,
    &kLgMsgFileTypeCSV,
    &kLgMsgFileTypeTSV,
    &kLgMsgFileTypeSSV,
    &kLgMsgFileTypeIni,
    &kLgMsgFileTypeXML,
    &kLgMsgFileTypeHTML,
    &kLgMsgFileTypeText,
    &kLgMsgFileTypeBMP,
    &kLgMsgUTF8Encoded,
    &kLgMsgGenericYear,
    &kLgMsgGenericMonth,
    &kLgMsgGenericWeek,
    &kLgMsgGenericDay,
    &kLgMsgGenericHour,
    &kLgMsgGenericMinut,
    &kLgMsgGenericSecond,
    &kLgMsgGenericMiliSecond,
    &kLgMsgGenericYears,
    &kLgMsgGenericMonths,
    &kLgMsgGenericWeeks,
    &kLgMsgGenericDays,
    &kLgMsgGenericHours,
    &kLgMsgGenericMinuts,
    &kLgMsgGenericSeconds,
    &kLgMsgGenericMiliSeconds,
    &kLgMsgWarning,
    &kLgMsgError,
    &kLgMsgInformation,
    &kLgMsgConfirm,
    &kLgMsgYes,
    &kLgMsgNo,
    &kLgMsgOK,
    &kLgMsgCancel,
    &kLgMsgAbort,
    &kLgMsgRetry,
    &kLgMsgIgnore,
    &kLgMsgAll,
    &kLgMsgNotoAll,
    &kLgMsgYestoAll,
    &kLgMsgHelp,
    &kLgMsgClose,
    &kLgMsgDialogFindTextContinueTop,
    &kLgMsgDialogFindTextContinueBottom,
    &kLgMsgDialogReplaceTextContinue,
    &kLgMsgDialogReplaceTextAllDone,
    &kLgMsgErrorOccuredDetails,
    &kLgMsgOpenBrowserMoreInfo,
    &kLgMsgProblemViewDetails,
    &kLgMsgNoErrorMessageText,
    &kLgMsgSelectOutputDir,
    &kLgMsgNoHelpAvailableTopic,
    &kLgMsgCheckUpdatesCaption,
    &kLgMsgCheckUpdatesDistributedBy,
    &kLgMsgCheckUpdatesRights,
    &kLgMsgAboutCaption,
    &kLgMsgAboutSaveDataTitle,
    &kLgMsgAboutSaveDataFailed,
    &kLgMsgWebsiteScanPost,
    &kLgMsgDataLinksTo,
    &kLgMsgDataLinkedFrom,
    &kLgMsgDataSourcedFrom,
    &kLgMsgDataDoneFromCount,
    &kLgMsgRedirectedFrom,
};

// Must equal the section string of the Warning through Close messages. Only then do the message
// box lookups land on the keys those entries registered.
constexpr std::string_view kDialogSection = "__MixedText__Dialogs__VCL__RS";

}  // namespace

std::span<const TkxlgMessage* const> BuiltInMessages() {
  // The span views the static array, so it stays valid for the whole program run.
  return kBuiltInMessages;
}

void RegisterBuiltInMessages(TkxlgLanguageController& controller) {
  // Each call opens the default-language file for writing. This creates an in-memory entry even
  // when no language root is set.
  for (const TkxlgMessage* message : kBuiltInMessages) controller.RegisterDefaultMessage(*message);
}

// A caption that holds only punctuation, or an empty caption, gives an empty key.
std::string MessageBoxButtonKey(std::string_view caption) {
  std::string key;
  for (char c : caption) {
    if (IsAsciiAlnum(c)) key += c;
  }
  return key;
}

std::string MessageBoxCaptionText(TkxlgLanguageController& controller, std::string_view caption) {
  // The caption serves as both the key name and the fallback. For example, "Error" is looked up as
  // Error__Value in StrsRes__MixedText__Dialogs__VCL__RS.
  return controller.GetMessage(kLgFileGeneral, kDialogSection, true, caption, caption);
}

std::string MessageBoxButtonText(TkxlgLanguageController& controller, std::string_view caption) {
  // The default stays the raw caption, but the key is stripped. For example, "N&o to All" is
  // looked up as NotoAll, which is the name kLgMsgNotoAll registered, and "N&o to All" is returned
  // if nothing is found.
  return controller.GetMessage(kLgFileGeneral, kDialogSection, true, caption, MessageBoxButtonKey(caption));
}

TkxlgDateTimeWords ReadDateTimeWords(TkxlgLanguageController& controller) {
  // Both tables index the same way as the TkxlgDateTimeWords arrays. The loop runs to
  // words.Singular.size(), so each table needs exactly eight entries in year-to-millisecond order.
  static constexpr const TkxlgMessage* kSingular[] = {
      &kLgMsgGenericYear, &kLgMsgGenericMonth, &kLgMsgGenericWeek,   &kLgMsgGenericDay,
      &kLgMsgGenericHour, &kLgMsgGenericMinut, &kLgMsgGenericSecond, &kLgMsgGenericMiliSecond,
  };
  static constexpr const TkxlgMessage* kPlural[] = {
      &kLgMsgGenericYears, &kLgMsgGenericMonths, &kLgMsgGenericWeeks,   &kLgMsgGenericDays,
      &kLgMsgGenericHours, &kLgMsgGenericMinuts, &kLgMsgGenericSeconds, &kLgMsgGenericMiliSeconds,
  };
  TkxlgDateTimeWords words;
  for (std::size_t i = 0; i < words.Singular.size(); ++i) {
    words.Singular[i] = controller.GetMessage(*kSingular[i]);
    words.Plural[i] = controller.GetMessage(*kPlural[i]);
  }
  return words;
}

}  // namespace velmora
