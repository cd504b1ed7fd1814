/*
 * Registers the main window's messages with a language controller and builds a message's text with
 * its placeholders filled. RegisterWindowMessages walks a fixed list of the header's constants,
 * and WindowMessage sets the caller's variables on the same controller before it looks the message
 * up.
 */
#include "ui/window_messages.h"

namespace velmora {

void RegisterWindowMessages(TkxlgLanguageController& language) {
  // The list holds all 22 constants declared in the header; a message added there but not here
  // gets no default text registered by this function.
  for (const TkxlgMessage* message : {&kLgMsgStartAddressEmpty,
                                      &kLgMsgStartAddressInvalid,
                                      &kLgMsgStartDestinationEmpty,
                                      &kLgMsgStartDestinationNotMade,
                                      &kLgMsgScanOutcomeDone,
                                      &kLgMsgScanOutcomeStopped,
                                      &kLgMsgScanOutcomeFailed,
                                      &kLgMsgScanOutcomeNoAddress,
                                      &kLgMsgScanOutcomeNotStarted,
                                      &kLgMsgScanOutcomeRootFailed,
                                      &kLgMsgScanOutcomeAddresses,
                                      &kLgMsgScanOutcomeSaved,
                                      &kLgMsgScanOutcomeSaveFailed,
                                      &kLgMsgTitleScanning,
                                      &kLgMsgStopScanAndQuit,
                                      &kLgMsgRestoreDefaultsAsk,
                                      &kLgMsgButtonSave,
                                      &kLgMsgButtonDiscard,
                                      &kLgMsgButtonStopAndQuit,
                                      &kLgMsgButtonRestoreDefaults,
                                      &kLgMsgScanRecoveryOffer,
                                      &kLgMsgScanRecoveryNotWritten}) {
    language.RegisterDefaultMessage(*message);
  }
}

std::string WindowMessage(TkxlgLanguageController& language, const TkxlgMessage& message,
                          const std::vector<std::pair<const char*, std::string>>& variables) {
  // Each pair is set on the controller before GetMessage, so the text is filled from the
  // controller's variables at lookup time; when a name appears twice, the later pair is set last,
  // and an empty list sets nothing.
  for (const auto& [name, value] : variables) language.SetVariable(name, value, true);
  return language.GetMessage(message);
}

}  // namespace velmora
