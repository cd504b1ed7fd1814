/*
 * Turns a typed password into its project-file value and back. Encoding trims it, runs
 * ScrambleBytes with the domain name and then with the file name, and INI-escapes the result.
 * Decoding undoes those steps in reverse order, so both calls need the same two keys.
 */
#include "project/project_file_password.h"

#include <unistd.h>

#include <array>

#include "foundation/ascii_text.h"
#include "foundation/ini_file.h"

namespace velmora {
namespace {}  // namespace

std::string ScrambleBytes(std::string_view bytes, std::string_view key) {
  std::string out(bytes);
  // An empty key would make the modulo below divide by zero, so the input comes back unchanged.
  if (key.empty()) return out;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The sum is taken on unsigned bytes and wraps modulo 256: byte 0xF0 plus key byte 0x20 gives
    // 0x10.
    out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) + static_cast<unsigned char>(key[i % key.size()]));
  }
  return out;
}

std::string UnscrambleBytes(std::string_view bytes, std::string_view key) {
  std::string out(bytes);
  if (key.empty()) return out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The subtraction runs first because it undoes the last scramble step: 0x10 minus 0x20 wraps
    // back to 0xF0.
    out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) - static_cast<unsigned char>(key[i % key.size()]));
  }
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
  return out;
}

std::string NetworkGroupName() {
  std::array<char, 256> buffer{};
  // The size passed leaves out the last byte, so the zero-filled buffer stays terminated even when
  // the name fills it. A failing call yields no key.
  if (getdomainname(buffer.data(), buffer.size() - 1) != 0) return {};
  std::string name(buffer.data());
  return name == "(none)" ? std::string() : name;
}

std::string EncodeProjectPassword(std::string_view plain, std::string_view group_key, std::string_view file_name) {
  return IniEscapeValue(ScrambleBytes(ScrambleBytes(TrimBlanks(plain), group_key), file_name));
}

std::string DecodeProjectPassword(std::string_view stored, std::string_view group_key, std::string_view file_name) {
  // The file-name pass is undone before the domain-name pass, the reverse of
  // EncodeProjectPassword.
  return UnscrambleBytes(UnscrambleBytes(IniUnescapeValue(stored), file_name), group_key);
}

}  // namespace velmora
