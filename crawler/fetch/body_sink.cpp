#include "crawler/fetch/body_sink.h"

namespace velmora {

namespace {

// The most memory reserved ahead for a body that never leaves memory.
constexpr uint64_t kLargestReserve = 8 << 20;

}  // namespace

TkxBodySink::TkxBodySink(std::string& memory, TkxSpilledBody* spill, TkxBodyRulesOf rules)
    : memory_(memory), spill_(spill), rules_of_(std::move(rules)) {}

TkxBodySink::~TkxBodySink() = default;

void TkxBodySink::Begin(const std::string& content_type, std::string_view inflate_encoding,
                        std::optional<uint64_t> declared) {
  Clear();
  rules_ = rules_of_ ? rules_of_(content_type) : TkxBodyRules{};
  if (spill_ == nullptr) rules_.InMemory = 0;
  if (IsInflatedEncoding(inflate_encoding)) {
    inflater_ =
        std::make_unique<TkxInflater>(inflate_encoding, rules_.Limit, [this](std::string_view piece) { Store(piece); });
  }
  if (rules_.Limit > 0 && declared && *declared > rules_.Limit) state_ = State::TooLarge;
  // A body of a declared length arrives without the copies of a growing string. Only a
  // length that stays in memory is believed: a server may declare more than it sends.
  const uint64_t in_memory = rules_.InMemory > 0 ? rules_.InMemory : kLargestReserve;
  if (state_ == State::Open && !inflater_ && declared && *declared <= in_memory) {
    memory_.reserve(static_cast<std::size_t>(*declared));
  }
}

bool TkxBodySink::Put(std::string_view bytes) {
  if (state_ != State::Open) return false;
  wire_bytes_ += bytes.size();
  if (rules_.Limit > 0 && wire_bytes_ > rules_.Limit) {
    state_ = State::TooLarge;
  } else if (!inflater_) {
    Store(bytes);
  } else {
    switch (inflater_->Feed(bytes)) {
      case TkxInflateResult::Done:
        break;
      case TkxInflateResult::Failed:
        state_ = State::DecompressError;
        break;
      case TkxInflateResult::TooLarge:
        state_ = State::TooLarge;
        break;
    }
  }
  return state_ == State::Open;
}

bool TkxBodySink::Finish() {
  if (state_ == State::Open && inflater_ && wire_bytes_ > 0 && inflater_->Finish() != TkxInflateResult::Done) {
    state_ = State::DecompressError;
  }
  if (state_ == State::Open && rules_.ReadBack && spill_ != nullptr && spill_->Active()) {
    if (!spill_->ReadAll(memory_)) state_ = State::StoreError;
    spill_->Discard();
  }
  return state_ == State::Open;
}

void TkxBodySink::Clear() {
  // Storage goes back too: a failed body may have been large.
  std::string().swap(memory_);
  if (spill_ != nullptr) spill_->Discard();
  inflater_.reset();
  wire_bytes_ = 0;
  stored_bytes_ = 0;
  state_ = State::Open;
}

void TkxBodySink::Store(std::string_view bytes) {
  if (state_ != State::Open) return;
  stored_bytes_ += bytes.size();
  if (spill_ != nullptr && spill_->Active()) {
    Spill(bytes);
  } else if (rules_.InMemory > 0 && stored_bytes_ > rules_.InMemory) {
    spill_->Start(rules_.SpillFolder);
    if (rules_.ReadBack && !spill_->HasFile()) {
      // Without a file to read back from, the body stays where it would have been.
      spill_->Discard();
      rules_.InMemory = 0;
      memory_.append(bytes);
      return;
    }
    Spill(memory_);
    Spill(bytes);
    std::string().swap(memory_);
  } else {
    memory_.append(bytes);
  }
}

void TkxBodySink::Spill(std::string_view bytes) {
  spill_->Append(bytes);
  // Bytes that did not reach the file are lost for good: a body to be read back ends.
  if (rules_.ReadBack && spill_->Error() != 0) state_ = State::StoreError;
}

}  // namespace velmora
