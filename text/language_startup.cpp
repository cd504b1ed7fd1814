/*
 * Brings a language controller into working state in a fixed order: root, current language, flags,
 * placeholder style, global variables, built-in messages, then the default language's metadata in
 * each of its three files. The root must be set before the language id is resolved, because the
 * resolution looks at the root's folders.
 */
#include "text/language_startup.h"

#include "text/builtin_messages.h"
#include "text/program_identity.h"

namespace velmora {

// Every name is set without overwrite, so a value the caller set earlier is kept.
// "ProgramNameShortCommon" gets the same text as "ProgramNameShort".
void SetGlobalLanguageVariables(TkxlgLanguageController& controller, const std::string& log_file_path,
                                const std::string& app_data_path) {
  const std::pair<std::string_view, std::string_view> kFixed[] = {
      {"ProgramNameShort", kProgramNameShort}, {"ProgramNameShortCommon", kProgramNameShort},
      {"CompanyNameShort", kCompanyNameShort}, {"CompanyNameLong", kCompanyNameLong},
      {"CompanyUrlFull", kCompanyUrlFull},     {"CompanyProductSupportEmail", kCompanyProductSupportEmail},
      {"CopyrightTime", kCopyrightTime},       {"CopyrightHolders", kCopyrightHolders},
  };
  for (const auto& [name, value] : kFixed) controller.SetVariable(name, value, false);
  controller.SetVariable("LogFilePath", log_file_path, false);
  controller.SetVariable("AppDataPath", app_data_path, false);
}

void StartLanguageController(TkxlgLanguageController& controller, const TkxlgStartupSettings& settings) {
  controller.SetLanguageRoot(settings.LanguageRoot);
  // Example: "es" becomes "es-us" only when the root already holds an "es-us" folder.
  controller.SetCurrentLanguage(controller.ResolveLanguageId(settings.Language));
  // The default language answers from the built-in texts, and GUI texts neither store empty
  // defaults nor raise when missing.
  controller.SetFlags(kLgFlagBuiltInServesDefault | kLgFlagLenientGui);
  controller.PushStyle(kLgStyleCurly);
  SetGlobalLanguageVariables(controller, settings.LogFilePath, settings.AppDataPath);
  RegisterBuiltInMessages(controller);
  TkxlgTransMetaData meta;
  meta.Lingua_ID = std::string(kLgDefaultLanguage);
  meta.Lingua_Desc = "English (US)";
  meta.Author_Name = std::string(kCompanyNameLong);
  meta.Author_WebUrl = std::string(kCompanyUrlFull);
  meta.Document_LastUpdateDate = std::string(kProgramReleaseDate);
  meta.Document_LastUpdateProgram = std::string(kProgramNameShort);
  meta.Document_LastUpdateVersion = std::string(kProgramVersion);
  // The same metadata goes into the general, shared and program files in memory; nothing is saved
  // to disk here.
  for (std::string_view file : {kLgFileGeneral, kLgFileShared, kLgFileProgram}) {
    controller.WriteMetaData(kLgDefaultLanguage, file, meta);
  }
}

}  // namespace velmora
