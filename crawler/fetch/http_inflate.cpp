/*
 * Inflates gzip and deflate bodies through zlib, either streamed through TkxInflater or whole
 * through InflateBody. The inflater's State owns the z_stream and counts compressed bytes consumed
 * and inflated bytes produced. OverBounds checks these after each inflate call against the
 * caller's limit and the ratio guard. Feed is called with the body's bytes in order, then Finish
 * once; the first result other than Done sticks, and later calls return it unchanged.
 */
#include "crawler/fetch/http_inflate.h"

#include <zlib.h>

#include <algorithm>

namespace velmora {

struct TkxInflater::State {
  z_stream stream{};
  bool ready = false;
  bool ended = false;
  bool raw_tried = false;  // "deflate" that was no zlib stream is tried raw once
  bool deflate = false;
  uint64_t limit = 0;
  uint64_t consumed = 0;
  uint64_t produced = 0;
  TkxInflateResult result = TkxInflateResult::Done;
  Output out;

  // Ends any earlier stream before reinitialising, so switching to raw deflate leaves no zlib
  // state behind; ready records whether inflateEnd is still owed.
  bool Init(int window_bits) {
    if (ready) inflateEnd(&stream);
    stream = z_stream{};
    ready = inflateInit2(&stream, window_bits) == Z_OK;
    return ready;
  }
  ~State() {
    if (ready) inflateEnd(&stream);
  }
  // The ratio guard starts only past the first MiB. For example, 2 MiB out from 8 KiB in is 256
  // times and fails, while 900 KiB from 1 KiB passes because it is under the free bytes. The max
  // with 1 keeps the product nonzero before any input is counted.
  bool OverBounds() const {
    if (limit > 0 && produced > limit) return true;
    return produced > kInflateRatioFreeBytes && produced > kMaxInflateRatio * std::max<uint64_t>(consumed, 1);
  }
};

bool IsInflatedEncoding(std::string_view encoding) {
  return encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate";
}

// gzip and x-gzip use 15 + 16, which accepts only the gzip wrapper; deflate starts as
// zlib-wrapped. A failed init makes every later Feed return Failed.
TkxInflater::TkxInflater(std::string_view encoding, uint64_t limit, Output out) : state_(std::make_unique<State>()) {
  state_->deflate = encoding == "deflate";
  state_->limit = limit;
  state_->out = std::move(out);
  // window_bits as inflateInit2 takes them: 15 + 16 gzip, 15 zlib, -15 raw deflate.
  if (!state_->Init(state_->deflate ? 15 : 15 + 16)) state_->result = TkxInflateResult::Failed;
}

TkxInflater::~TkxInflater() = default;

TkxInflateResult TkxInflater::Feed(std::string_view in) {
  State& s = *state_;
  // Bytes behind the end of the compressed stream belong to no body and are ignored.
  if (s.result != TkxInflateResult::Done || in.empty() || s.ended) return s.result;
  s.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  s.stream.avail_in = static_cast<uInt>(in.size());
  // A 64 KiB stack buffer per Feed call, which is why each output piece is at most that size.
  char chunk[65536];
  // A full output chunk may leave more output inside zlib even once the input is taken.
  while ((s.stream.avail_in > 0 || s.stream.avail_out == 0) && !s.ended) {
    s.stream.next_out = reinterpret_cast<Bytef*>(chunk);
    s.stream.avail_out = sizeof chunk;
    const uInt before = s.stream.avail_in;
    const int status = inflate(&s.stream, Z_NO_FLUSH);
    // Retried only once, and only while nothing has been consumed or produced, so the whole input
    // can be fed again from its start.
    if (status == Z_DATA_ERROR && s.deflate && !s.raw_tried && s.produced == 0 && s.consumed == 0) {
      // Not zlib-wrapped: the same bytes again as raw deflate.
      s.raw_tried = true;
      if (!s.Init(-15)) return s.result = TkxInflateResult::Failed;
      s.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
      s.stream.avail_in = static_cast<uInt>(in.size());
      continue;
    }
    // Z_BUF_ERROR is not fatal: it means zlib could make no progress with these buffers, for
    // example when the input ends mid-stream.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return s.result = TkxInflateResult::Failed;
    s.consumed += before - s.stream.avail_in;
    const std::size_t made = sizeof chunk - s.stream.avail_out;
    s.produced += made;
    // Checked before the piece is delivered, so output crossing a bound never reaches `out`.
    if (s.OverBounds()) return s.result = TkxInflateResult::TooLarge;
    if (made > 0) s.out(std::string_view(chunk, made));
    if (status == Z_STREAM_END) s.ended = true;
    // No progress and no output: stop and wait for the next Feed instead of looping.
    if (status == Z_BUF_ERROR && made == 0) break;
  }
  return s.result;
}

// A body that stopped before Z_STREAM_END is Failed, which catches truncated transfers.
TkxInflateResult TkxInflater::Finish() const {
  if (state_->result != TkxInflateResult::Done) return state_->result;
  return state_->ended ? TkxInflateResult::Done : TkxInflateResult::Failed;
}

// The reserve is four times the compressed size, capped at the ratio-free MiB, plus 1 KiB; a 10
// KiB body reserves 41 KiB. body is swapped only on Done, so it keeps the compressed bytes
// otherwise.
TkxInflateResult InflateBody(std::string_view encoding, std::string& body, uint64_t limit) {
  if (body.empty() || !IsInflatedEncoding(encoding)) return TkxInflateResult::Done;
  std::string out;
  out.reserve(std::min<std::size_t>(body.size() * 4, kInflateRatioFreeBytes) + 1024);
  TkxInflater inflater(encoding, limit, [&out](std::string_view piece) { out.append(piece); });
  TkxInflateResult result = inflater.Feed(body);
  if (result == TkxInflateResult::Done) result = inflater.Finish();
  if (result == TkxInflateResult::Done) body.swap(out);
  return result;
}

}  // namespace velmora
