#pragma once

// Start-up of the language controller: root, current language, flags, placeholder
// style, global variables and the built-in texts of the default language.

#include <string>

#include "text/language_controller.h"

namespace velmora {

struct TkxlgStartupSettings {
  std::string LanguageRoot;  // the program's "trans" folder
  std::string Language;      // the program option's language culture
  std::string LogFilePath;   // the program log
  std::string AppDataPath;   // the data root's "data" folder
};

// Sets the global variables (never overwriting one that exists).
void SetGlobalLanguageVariables(TkxlgLanguageController& controller, const std::string& log_file_path,
                                const std::string& app_data_path);

// Runs the whole start-up on `controller`: flags 1 + 8, style "__curly", the global
// variables, the built-in messages and the "MetaData" of the default language's three
// files. The program's window registers its own messages afterwards.
void StartLanguageController(TkxlgLanguageController& controller, const TkxlgStartupSettings& settings);

}  // namespace velmora
