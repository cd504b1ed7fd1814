#include "crawler/fetch/http_inflate.h"

#include <zlib.h>

#include <algorithm>

namespace velmora {
namespace {

bool OverBounds(uint64_t out_size, uint64_t consumed, uint64_t limit) {
  if (limit > 0 && out_size > limit) return true;
  return out_size > kInflateRatioFreeBytes && out_size > kMaxInflateRatio * std::max<uint64_t>(consumed, 1);
}

// window_bits as inflateInit2 takes them: 15 + 16 gzip, 15 zlib, -15 raw deflate.
TkxInflateResult Inflate(const std::string& in, int window_bits, uint64_t limit, std::string& out) {
  z_stream stream{};
  if (inflateInit2(&stream, window_bits) != Z_OK) return TkxInflateResult::Failed;
  out.clear();
  out.reserve(std::min<std::size_t>(in.size() * 4, kInflateRatioFreeBytes) + 1024);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  stream.avail_in = static_cast<uInt>(in.size());
  char chunk[65536];
  int status = Z_OK;
  TkxInflateResult result = TkxInflateResult::Failed;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    out.append(chunk, sizeof chunk - stream.avail_out);
    if (OverBounds(out.size(), in.size() - stream.avail_in, limit)) {
      result = TkxInflateResult::TooLarge;
      break;
    }
    if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) break;  // input ended inside the stream
  }
  inflateEnd(&stream);
  if (status == Z_STREAM_END && result != TkxInflateResult::TooLarge) result = TkxInflateResult::Done;
  if (result != TkxInflateResult::Done) std::string().swap(out);
  return result;
}

}  // namespace

TkxInflateResult InflateBody(std::string_view encoding, std::string& body, uint64_t limit) {
  if (body.empty()) return TkxInflateResult::Done;
  std::string out;
  TkxInflateResult result;
  if (encoding == "gzip" || encoding == "x-gzip") {
    result = Inflate(body, 15 + 16, limit, out);
  } else if (encoding == "deflate") {
    result = Inflate(body, 15, limit, out);
    if (result == TkxInflateResult::Failed) result = Inflate(body, -15, limit, out);
  } else {
    return TkxInflateResult::Done;
  }
  if (result == TkxInflateResult::Done) body.swap(out);
  return result;
}

}  // namespace velmora
