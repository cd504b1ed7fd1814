/*
 * Gathers the name and value rows of the About window's data page. It reports the program identity
 * from constants, the compiler and C++ standard fixed at build time, and the running system. It
 * adds the versions of Qt, OpenSSL, libcurl, zlib, PCRE2 and Boost, and the program's folders and
 * files as TkxProgramFolders reports them.
 */
#include "ui/about_data.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <zlib.h>

#include <QString>
#include <QSysInfo>
#include <QtGlobal>
#include <boost/version.hpp>

// pcre2.h needs the code unit width before it is included; 8 selects the 8-bit functions used
// below.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "text/program_identity.h"

namespace velmora {

namespace {

#ifdef __clang__
constexpr const char* kCompiler = "Clang";
#else
constexpr const char* kCompiler = "GCC";
#endif

// BOOST_VERSION packs major * 100000 + minor * 100 + patch, so 108300 gives "1.83.0".
std::string DottedBoostVersion() {
  return std::to_string(BOOST_VERSION / 100000) + "." + std::to_string(BOOST_VERSION / 100 % 1000) + "." +
         std::to_string(BOOST_VERSION % 100);
}

std::string Pcre2Version() {
  char version[64] = {};
  // A positive result means the buffer holds the version text; otherwise the row is left empty.
  return pcre2_config(PCRE2_CONFIG_VERSION, version) > 0 ? std::string(version) : std::string();
}

}  // namespace

TAboutDataRows CollectAboutData(const TkxProgramFolders& folders) {
  // The info can be null, in which case the libcurl row is empty; the Build row turns __cplusplus,
  // e.g. 202002, into "C++20".
  const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
  return {
      {"Program", std::string(kProgramNameShort)},
      {"Version", std::string(kProgramVersion)},
      {"Release date", std::string(kProgramReleaseDate)},
      {"Build", std::string(kCompiler) + " " + __VERSION__ + ", C++" + std::to_string(__cplusplus / 100 % 100)},
      {"System",
       QSysInfo::prettyProductName().toStdString() + " (" + QSysInfo::currentCpuArchitecture().toStdString() + ")"},
      {"Qt", qVersion()},
      {"OpenSSL", OpenSSL_version(OPENSSL_VERSION)},
      {"libcurl", curl != nullptr ? curl->version : ""},
      {"zlib", zlibVersion()},
      {"PCRE2", Pcre2Version()},
      {"Boost", DottedBoostVersion()},
      {"Program folder", folders.ProgramPath()},
      {"Resources folder", folders.ResourcePath()},
      {"Projects folder", folders.ProjectsPath()},
      {"Data folder", folders.DataPath()},
      {"Temporary folder", folders.TempPath()},
      {"Options file", folders.OptionsFile()},
      {"Program log", folders.ProgramLogFile()},
  };
}

}  // namespace velmora
