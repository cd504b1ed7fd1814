#pragma once

// Inflating "gzip" and "deflate" response bodies with zlib.

#include <cstdint>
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

// Replaces `body` by its inflated form. `encoding` is the lower-cased Content-Encoding
// value; "gzip", "x-gzip" and "deflate" (zlib-wrapped or raw, as servers send both)
// are inflated, anything else is left alone. `limit` bounds the inflated size in bytes
// (0: no limit). On any result but Done `body` is unchanged; inflating stops as soon as
// a bound is crossed, so memory stays within the limit.
TkxInflateResult InflateBody(std::string_view encoding, std::string& body, uint64_t limit = 0);

}  // namespace velmora
