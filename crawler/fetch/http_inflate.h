#pragma once

// Inflating "gzip" and "deflate" response bodies with zlib, whole or as they arrive.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

enum class TkxInflateResult : uint8_t {
  Done,      // inflated, or an encoding this leaves alone
  Failed,    // not compressed data, or it ends before the compressed stream does
  TooLarge,  // the inflated form grows past the limit or past kMaxInflateRatio
};

// Past the first kInflateRatioFreeBytes of output, output more than this many times the
// input consumed so far is a compression bomb, not a page: real content stays far below.
inline constexpr uint64_t kMaxInflateRatio = 200;
inline constexpr uint64_t kInflateRatioFreeBytes = 1024 * 1024;

// True for the lower-cased Content-Encoding values that are inflated: "gzip", "x-gzip"
// and "deflate".
bool IsInflatedEncoding(std::string_view encoding);

// Inflates one body piece by piece. "deflate" is taken zlib-wrapped or raw, as servers
// send both. Inflated output goes to `out` in pieces of at most 64 KiB; inflating stops
// as soon as a bound is crossed, so nothing past it is ever held.
class TkxInflater {
 public:
  using Output = std::function<void(std::string_view piece)>;
  // `encoding` must be one IsInflatedEncoding accepts; `limit` bounds the inflated size
  // in bytes (0: no limit).
  TkxInflater(std::string_view encoding, uint64_t limit, Output out);
  ~TkxInflater();
  TkxInflater(const TkxInflater&) = delete;
  TkxInflater& operator=(const TkxInflater&) = delete;

  // Takes the next compressed bytes; Done while all is well so far.
  TkxInflateResult Feed(std::string_view in);
  // The body ended: Done only when the compressed stream ended too.
  TkxInflateResult Finish() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Replaces `body` by its inflated form when `encoding` (lower-cased Content-Encoding) is
// one IsInflatedEncoding accepts; anything else is left alone. `limit` bounds the
// inflated size in bytes (0: no limit). On any result but Done `body` is unchanged.
TkxInflateResult InflateBody(std::string_view encoding, std::string& body, uint64_t limit = 0);

}  // namespace velmora
