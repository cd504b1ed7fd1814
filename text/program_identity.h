#pragma once

// Names, version and addresses of the program as the user sees them.

#include <string_view>

namespace velmora {

inline constexpr std::string_view kProgramNameShort = "Velmora";
inline constexpr std::string_view kProgramVersion = "2.3.9";
inline constexpr std::string_view kProgramReleaseDate = "2026-12-01";
inline constexpr std::string_view kCompanyNameShort = "Harnwick";
inline constexpr std::string_view kCompanyNameLong = "Harnwick";
// The maker's web address, with a trailing "/".
inline constexpr std::string_view kCompanyUrlFull = "https://www.harnwick.example/";
inline constexpr std::string_view kCompanyProductSupportEmail = "support@harnwick.example";
inline constexpr std::string_view kCopyrightTime = "2026";
inline constexpr std::string_view kCopyrightHolders = "Harnwick";

}  // namespace velmora
