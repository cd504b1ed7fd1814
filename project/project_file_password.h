#pragma once

// Stored passwords of the project file. A password is trimmed, scrambled with two keys
// (the computer's network domain name, then the project file's name) and INI-escaped.
// The scramble is obfuscation bound to the computer and the file name, not encryption:
// a file copied elsewhere or renamed no longer yields its passwords.

#include <string>
#include <string_view>

namespace velmora {

// One pass: every byte XOR-ed with the key byte at the same cyclic position, then that
// key byte added modulo 256. An empty key changes nothing.
std::string ScrambleBytes(std::string_view bytes, std::string_view key);
// Undoes ScrambleBytes: subtract the key bytes cyclically, then XOR them.
std::string UnscrambleBytes(std::string_view bytes, std::string_view key);

// The network domain name of this computer ("" when the system reports none or
// "(none)"); the first scramble key.
std::string NetworkGroupName();

// The file value of a password typed as `plain`: blanks and control characters at both
// ends are removed, then the domain-name pass and the file-name pass, then escaping.
std::string EncodeProjectPassword(std::string_view plain, std::string_view group_key, std::string_view file_name);
// The password of a file value written by EncodeProjectPassword with the same keys.
std::string DecodeProjectPassword(std::string_view stored, std::string_view group_key, std::string_view file_name);

}  // namespace velmora
