#pragma once

// The wrapper every pattern of the program goes through: PCRE2 on 8-bit text, so page
// bytes that are not valid UTF-8 are matched as plain bytes and never make a match fail.
// Positions are 1-based byte positions in the input.
//
// The input is not copied: the text given to SetInput or ExecText must stay alive and
// unchanged while matches are read from it or the search continues (ExecPos, ExecNext).
// Compiled expressions are shared between all instances (and threads), so a fixed
// expression is built once per process however many instances use it.
//
// Modifiers, a text of letters: "i" case-insensitive, "s" the dot also matches line
// breaks, "g" greedy quantifiers (without "g" every quantifier is lazy unless marked
// with "?", which then makes it greedy). Other letters are ignored.

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

namespace velmora {

// An expression the engine rejects, or a match the engine gives up on (resource limits).
// The message is the engine's, with the offset in the expression for compile errors.
class EkxRegexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TkxRegex {
 public:
  TkxRegex();
  ~TkxRegex();
  TkxRegex(const TkxRegex&) = delete;
  TkxRegex& operator=(const TkxRegex&) = delete;

  void SetModifiers(std::string_view modifiers);
  void SetExpression(std::string_view expression);
  void SetInput(std::string_view input);
  const std::string& Modifiers() const { return modifiers_; }
  const std::string& Expression() const { return expression_; }
  std::string_view Input() const { return input_; }

  // Compiles now (otherwise the first Exec does); throws EkxRegexError.
  void Compile();

  // Each search throws EkxRegexError for an invalid expression.
  bool Exec();                           // the input from position 1
  bool ExecText(std::string_view text);  // sets the input, then Exec
  bool ExecPos(int position);            // the input from a 1-based position
  bool ExecNext();                       // after the last match (one further after an empty one)

  // Groups of the last match; group 0 is the whole match. A group that did not take
  // part gives an empty text, position -1 and length -1.
  std::string Match(int group) const;
  int MatchPos(int group) const;
  int MatchLen(int group) const;

  // Every match of the expression in `input` replaced by the callback's text; the
  // callback reads the current match through the regex it is given.
  std::string ReplaceEach(std::string_view input, const std::function<std::string(TkxRegex&)>& callback);

 private:
  void Release();
  bool Search(std::size_t start);
  bool GroupSpan(int group, std::size_t& start, std::size_t& end) const;

  std::string modifiers_;
  std::string expression_;
  std::string_view input_;
  std::shared_ptr<pcre2_real_code_8> code_;
  pcre2_real_match_data_8* match_data_ = nullptr;
  bool matched_ = false;
};

}  // namespace velmora
