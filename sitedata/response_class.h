#pragma once

// The class of an address's outcome as people audit a site: fine, moved, refused,
// failed on the server, or never answered. The dashboard counts errors by it and the
// data views filter by it.

#include <cstdint>

namespace velmora {

enum class TResponseClass : uint8_t {
  None,         // not requested (-1) or a folder made for the tree (0)
  Success,      // 200-299
  Redirect,     // 300-399 and the redirects the crawler deduces (-8, -9, -11)
  ClientError,  // 400-499
  ServerError,  // 500-599
  Network,      // no usable answer: time-outs, socket, TLS and decompression faults,
                // a body over the size limit, an answer outside the table (-2)
};

// `index` indexes the response code table.
TResponseClass ResponseClassOf(uint8_t index);

}  // namespace velmora
