/*
 * The main window's texts as compile-time message constants. Each one names the language file, the
 * section "__MixedText__FrontMain", a key, the built-in text and a placeholder style.
 * RegisterWindowMessages makes these texts the default language's, and WindowMessage fills the
 * placeholders for one message. Every message here with curly placeholders carries kLgStyleCurly,
 * and every message without one has an empty style.
 */
#pragma once

// The main window's own messages for the start page, the end of a scan, the title
// while scanning and the questions before work is lost, as the default language's texts.

#include <string>
#include <utility>
#include <vector>

#include "text/language_controller.h"

namespace velmora {

// clang-format off
inline constexpr TkxlgMessage kLgMsgStartAddressEmpty{kLgFileProgram, "__MixedText__FrontMain", "StartAddressEmpty", "Type the address of the site to copy, for example https://www.example.com/", ""};
// The rejected input is shown inside quotes through {dynAddress}; the text lists the three kinds
// of input the start page accepts.
inline constexpr TkxlgMessage kLgMsgStartAddressInvalid{kLgFileProgram, "__MixedText__FrontMain", "StartAddressInvalid", "\"{dynAddress}\" is not an address to copy: type one that begins with http:// or https://, a host name, or an existing local folder", kLgStyleCurly};
inline constexpr TkxlgMessage kLgMsgStartDestinationEmpty{kLgFileProgram, "__MixedText__FrontMain", "StartDestinationEmpty", "Choose the folder the copy goes into", ""};
// Two placeholders: the folder through {dynDirFilePathName} and the cause through {dynReason}.
inline constexpr TkxlgMessage kLgMsgStartDestinationNotMade{kLgFileProgram, "__MixedText__FrontMain", "StartDestinationNotMade", "The folder \"{dynDirFilePathName}\" cannot be made or written: {dynReason}", kLgStyleCurly};
inline constexpr TkxlgMessage kLgMsgScanOutcomeDone{kLgFileProgram, "__MixedText__FrontMain", "ScanOutcomeDone", "Scan done", ""};
inline constexpr TkxlgMessage kLgMsgScanOutcomeStopped{kLgFileProgram, "__MixedText__FrontMain", "ScanOutcomeStopped", "Scan stopped before its end", ""};
inline constexpr TkxlgMessage kLgMsgScanOutcomeFailed{kLgFileProgram, "__MixedText__FrontMain", "ScanOutcomeFailed", "Scan failed", ""};
inline constexpr TkxlgMessage kLgMsgScanOutcomeNoAddress{kLgFileProgram, "__MixedText__FrontMain", "ScanOutcomeNoAddress", "There is no address to scan: type the site's address in \"Root path\" first", ""};
inline constexpr TkxlgMessage kLgMsgScanOutcomeNotStarted{kLgFileProgram, "__MixedText__FrontMain", "ScanOutcomeNotStarted", "The scan did not start", ""};
inline constexpr TkxlgMessage kLgMsgScanOutcomeRootFailed{kLgFileProgram, "__MixedText__FrontMain", "ScanOutcomeRootFailed", "The first page could not be fetched", ""};
// Two counts in one sentence: with 12 internal and 3 external addresses it reads "Internal: 12.
// External: 3."
inline constexpr TkxlgMessage kLgMsgScanOutcomeAddresses{kLgFileProgram, "__MixedText__FrontMain", "ScanOutcomeAddresses", "Internal: {dynInternal}. External: {dynExternal}.", kLgStyleCurly};
// The number of written files and the save folder; kLgMsgScanOutcomeSaveFailed below reuses
// {dynCount} for the files that failed.
inline constexpr TkxlgMessage kLgMsgScanOutcomeSaved{kLgFileProgram, "__MixedText__FrontMain", "ScanOutcomeSaved", "Saved copy: {dynCount} files in {dynDirFilePathName}", kLgStyleCurly};
inline constexpr TkxlgMessage kLgMsgScanOutcomeSaveFailed{kLgFileProgram, "__MixedText__FrontMain", "ScanOutcomeSaveFailed", "{dynCount} files could not be written: {dynReason}", kLgStyleCurly};
// The title while a scan runs: with 40 pages done and 7 waiting it reads "40 done, 7 queued".
inline constexpr TkxlgMessage kLgMsgTitleScanning{kLgFileProgram, "__MixedText__FrontMain", "TitleScanning", "{dynDone} done, {dynQueued} queued", kLgStyleCurly};
inline constexpr TkxlgMessage kLgMsgStopScanAndQuit{kLgFileProgram, "__MixedText__FrontMain", "StopScanAndQuit", "A scan is running. Stop the scan and quit?", ""};
// Asked before a reset, because the reset also clears the root address, the save folder and the
// lists.
inline constexpr TkxlgMessage kLgMsgRestoreDefaultsAsk{kLgFileProgram, "__MixedText__FrontMain", "RestoreDefaultsAsk", "Set every option of this project back to its default? The root address, the save folder and every list are reset too.", ""};
// The project and the end time arrive as ready-made text, since WindowMessage's variables are all
// strings.
inline constexpr TkxlgMessage kLgMsgScanRecoveryOffer{kLgFileProgram, "__MixedText__FrontMain", "ScanRecoveryOffer", "The results of a scan of {dynProject} that ended {dynTime} were not saved: the program ended before. Restore them?", kLgStyleCurly};
inline constexpr TkxlgMessage kLgMsgScanRecoveryNotWritten{kLgFileProgram, "__MixedText__FrontMain", "ScanRecoveryNotWritten", "The results of the scan could not be kept in \"{dynDirFilePathName}\" until the project is saved.", kLgStyleCurly};
// In these button captions the "&" marks the next letter as the keyboard access key in Qt; it
// shows underlined, and the "&" itself is not displayed.
inline constexpr TkxlgMessage kLgMsgButtonSave{kLgFileProgram, "__MixedText__FrontMain", "ButtonSave", "&Save", ""};
inline constexpr TkxlgMessage kLgMsgButtonDiscard{kLgFileProgram, "__MixedText__FrontMain", "ButtonDiscard", "&Discard", ""};
inline constexpr TkxlgMessage kLgMsgButtonStopAndQuit{kLgFileProgram, "__MixedText__FrontMain", "ButtonStopAndQuit", "&Stop and quit", ""};
inline constexpr TkxlgMessage kLgMsgButtonRestoreDefaults{kLgFileProgram, "__MixedText__FrontMain", "ButtonRestoreDefaults", "&Restore defaults", ""};
// clang-format on

// Registers every message above as the default language's text.
void RegisterWindowMessages(TkxlgLanguageController& language);

// `message` with each placeholder of `variables` filled.
std::string WindowMessage(TkxlgLanguageController& language, const TkxlgMessage& message,
                          const std::vector<std::pair<const char*, std::string>>& variables = {});

}  // namespace velmora
