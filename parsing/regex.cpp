/*
 * Wraps PCRE2 on 8-bit subjects, with compiled patterns kept in a process-wide cache keyed by the
 * compile options and the expression text. A TkxRegex compiles lazily on its first search, keeping
 * a shared pointer to the compiled code and its own match data. Changing the modifiers, or the
 * expression, releases both so the next search compiles again. Each search fills the match data,
 * from which GroupSpan reads byte offsets that the accessors turn into 1-based positions and
 * lengths. ReplaceEach chains ExecText and ExecNext to rebuild the input around each match.
 */
#include "parsing/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <mutex>
#include <unordered_map>

namespace velmora {

namespace {

std::string EngineMessage(int error_code) {
  PCRE2_UCHAR buffer[256];
  if (pcre2_get_error_message(error_code, buffer, sizeof buffer) < 0) return "regular expression error";
  return reinterpret_cast<const char*>(buffer);
}

uint32_t CompileOptions(std::string_view modifiers) {
  // Page text is bytes in any encoding: "(*UTF)" inside a pattern must not switch on
  // UTF-8 validation of the subject.
  uint32_t options = PCRE2_NEVER_UTF;
  bool greedy = false;
  for (char c : modifiers) {
    switch (c) {
      case 'i':
      case 'I':
        options |= PCRE2_CASELESS;
        break;
      case 's':
      case 'S':
        options |= PCRE2_DOTALL;
        break;
      case 'g':
      case 'G':
        greedy = true;
        break;
      default:
        break;
    }
  }
  // PCRE2_UNGREEDY inverts the default, which makes every quantifier lazy and a quantifier marked
  // with "?" greedy.
  if (!greedy) options |= PCRE2_UNGREEDY;
  return options;
}

// Expressions compiled once and shared. The program's own expressions are a few dozen;
// the cache stops growing at kMaxShared so that expressions a user keeps changing (scope
// filters, custom searches) cannot make it grow without end: those are compiled per use.
constexpr std::size_t kMaxShared = 256;

std::shared_ptr<pcre2_code> CompileShared(const std::string& modifiers, const std::string& expression) {
  const uint32_t options = CompileOptions(modifiers);
  // The options form part of the key, so one expression under different modifiers is compiled and
  // stored separately.
  std::string key = std::to_string(options);
  key.push_back(':');
  key += expression;
  static std::mutex lock;
  static std::unordered_map<std::string, std::shared_ptr<pcre2_code>> shared;
  {
    std::lock_guard hold(lock);
    const auto found = shared.find(key);
    // The lock covers only the lookup; two threads may both compile the same new key, emplace then
    // keeps the first entry and each caller still gets working code.
    if (found != shared.end()) return found->second;
  }
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(), options,
                                   &error_code, &error_offset, nullptr);
  if (!code) {
    throw EkxRegexError(EngineMessage(error_code) + " at offset " + std::to_string(error_offset) + " in \"" +
                        expression + "\"");
  }
  // The return value is ignored: pcre2_match falls back to the interpreter when JIT compilation
  // failed.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // the interpreter runs when JIT is unavailable
  std::shared_ptr<pcre2_code> compiled(code, pcre2_code_free);
  std::lock_guard hold(lock);
  // Once the cache is full, new expressions are compiled for this caller only and freed when its
  // last holder releases them.
  if (shared.size() < kMaxShared) shared.emplace(std::move(key), compiled);
  return compiled;
}

}  // namespace

TkxRegex::TkxRegex() = default;

TkxRegex::~TkxRegex() {
  Release();
}

void TkxRegex::Release() {
  pcre2_match_data_free(match_data_);
  match_data_ = nullptr;
  code_.reset();
  matched_ = false;
}

void TkxRegex::SetModifiers(std::string_view modifiers) {
  if (modifiers == modifiers_) return;
  modifiers_.assign(modifiers);
  Release();
}

void TkxRegex::SetExpression(std::string_view expression) {
  // The same expression keeps its compiled code only if it was already compiled.
  if (code_ && expression == expression_) return;
  expression_.assign(expression);
  Release();
}

void TkxRegex::SetInput(std::string_view input) {
  input_ = input;
  matched_ = false;
}

void TkxRegex::Compile() {
  if (code_) return;
  std::shared_ptr<pcre2_code> code = CompileShared(modifiers_, expression_);
  // The match data is sized from the pattern, so it has a slot for every group.
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code.get(), nullptr);
  if (!data) throw EkxRegexError("out of memory for regular expression match data");
  code_ = std::move(code);
  match_data_ = data;
}

bool TkxRegex::Search(std::size_t start) {
  Compile();
  matched_ = false;
  // A start equal to the size is still searched, so an empty match at the end of the input can be
  // found.
  if (start > input_.size()) return false;
  const int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(input_.data()), input_.size(), start, 0,
                             match_data_, nullptr);
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) throw EkxRegexError(EngineMessage(rc) + " while matching \"" + expression_ + "\"");
  matched_ = true;
  return true;
}

bool TkxRegex::Exec() {
  return Search(0);
}

bool TkxRegex::ExecText(std::string_view text) {
  SetInput(text);
  return Search(0);
}

bool TkxRegex::ExecPos(int position) {
  // Position p is byte offset p - 1; positions below 2 all start at offset 0.
  return Search(position > 1 ? static_cast<std::size_t>(position - 1) : 0);
}

bool TkxRegex::ExecNext() {
  std::size_t start = 0;
  std::size_t end = 0;
  if (!GroupSpan(0, start, end)) return false;
  // After an empty match the search starts one byte further, so the same empty match is not found
  // again.
  return Search(end > start ? end : end + 1);
}

bool TkxRegex::GroupSpan(int group, std::size_t& start, std::size_t& end) const {
  // Without a current match, for a negative group, or for a group beyond the match data, the span
  // is unknown and the accessors give an empty text or -1.
  if (!matched_ || group < 0 || static_cast<uint32_t>(group) >= pcre2_get_ovector_count(match_data_)) return false;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match_data_);
  start = ovector[2 * group];
  end = ovector[2 * group + 1];
  return start != PCRE2_UNSET && end >= start;
}

std::string TkxRegex::Match(int group) const {
  std::size_t start = 0;
  std::size_t end = 0;
  if (!GroupSpan(group, start, end)) return {};
  return std::string(input_.substr(start, end - start));
}

int TkxRegex::MatchPos(int group) const {
  std::size_t start = 0;
  std::size_t end = 0;
  return GroupSpan(group, start, end) ? static_cast<int>(start) + 1 : -1;
}

int TkxRegex::MatchLen(int group) const {
  std::size_t start = 0;
  std::size_t end = 0;
  return GroupSpan(group, start, end) ? static_cast<int>(end - start) : -1;
}

std::string TkxRegex::ReplaceEach(std::string_view input, const std::function<std::string(TkxRegex&)>& callback) {
  // Without any match the input comes back unchanged.
  if (!ExecText(input)) return std::string(input);
  std::string result;
  std::size_t copied = 0;
  do {
    std::size_t start = 0;
    std::size_t end = 0;
    GroupSpan(0, start, end);
    result.append(input_.substr(copied, start - copied));
    result += callback(*this);
    // The text between matches is copied as it is; each match is replaced by the callback's text.
    copied = end;
  } while (ExecNext());
  result.append(input_.substr(copied));
  return result;
}

}  // namespace velmora
