#pragma once

// Inflating "gzip" and "deflate" response bodies with zlib.

#include <string>
#include <string_view>

namespace velmora {

// Replaces `body` by its inflated form. `encoding` is the lower-cased Content-Encoding
// value; "gzip", "x-gzip" and "deflate" (zlib-wrapped or raw, as servers send both)
// are inflated, anything else is left alone. False when the data does not inflate or
// ends before the compressed stream does; `body` is then unchanged.
bool InflateBody(std::string_view encoding, std::string& body);

}  // namespace velmora
