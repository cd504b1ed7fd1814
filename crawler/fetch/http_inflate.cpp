#include "crawler/fetch/http_inflate.h"

#include <zlib.h>

namespace velmora {
namespace {

// window_bits as inflateInit2 takes them: 15 + 16 gzip, 15 zlib, -15 raw deflate.
bool Inflate(const std::string& in, int window_bits, std::string& out) {
  z_stream stream{};
  if (inflateInit2(&stream, window_bits) != Z_OK) return false;
  out.clear();
  out.reserve(in.size() * 4 + 1024);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  stream.avail_in = static_cast<uInt>(in.size());
  char chunk[65536];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    out.append(chunk, sizeof chunk - stream.avail_out);
    if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
      status = Z_BUF_ERROR;  // the input ended inside the compressed stream
      break;
    }
  }
  inflateEnd(&stream);
  return status == Z_STREAM_END;
}

}  // namespace

bool InflateBody(std::string_view encoding, std::string& body) {
  if (body.empty()) return true;
  std::string out;
  bool ok;
  if (encoding == "gzip" || encoding == "x-gzip") {
    ok = Inflate(body, 15 + 16, out);
  } else if (encoding == "deflate") {
    ok = Inflate(body, 15, out) || Inflate(body, -15, out);
  } else {
    return true;
  }
  if (ok) body.swap(out);
  return ok;
}

}  // namespace velmora
