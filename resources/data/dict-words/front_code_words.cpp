// Writes a word list (UTF-8, one word per line) as a front-coded dictionary: each line is
// the count of leading characters shared with the previous word, then the rest of the
// word. Characters are counted as UTF-8 code points, which is how a reader on a UTF-8
// system steps through them. Words holding a digit are left out: they are never spell
// words and a leading digit would merge with the count.
//
// usage: front_code_words <word list> <output file>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Shared leading code points of `a` and `b`, and the byte length they take.
std::size_t SharedPrefix(const std::string& a, const std::string& b, std::size_t& bytes) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  while (n > 0 && n < b.size() && IsContinuationByte(b[n])) --n;  // never split a character
  std::size_t characters = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!IsContinuationByte(b[i])) ++characters;
  }
  bytes = n;
  return characters;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: front_code_words <word list> <output file>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "front_code_words: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string output = argv[2];
  const std::string temporary = output + ".tmp";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  std::string previous;
  std::string word;
  std::size_t words = 0;
  while (std::getline(in, word)) {
    if (!word.empty() && word.back() == '\r') word.pop_back();
    if (word.empty() || word.find_first_of("0123456789") != std::string::npos) continue;
    std::size_t bytes = 0;
    const std::size_t shared = SharedPrefix(previous, word, bytes);
    out << shared << word.substr(bytes) << '\n';
    previous = word;
    ++words;
  }
  out.close();
  if (!out || words == 0 || std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::cerr << "front_code_words: cannot write " << output << "\n";
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
