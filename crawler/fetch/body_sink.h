#pragma once

// Where a response body goes while it arrives, for both web engines: into memory, or, once it passes the bound its
// rules set, into a spilled body (spilled_body.h), so a large file never grows in memory. A page, which is analysed
// in memory, is read back whole only once it is complete: the endless and inflating bodies that end as failures
// never hold more than the bound on any connection. The size limit counts the bytes as they came and, for an
// inflated body, its inflated size too; an inflated body past a sane ratio to its compressed size counts as too
// large as well.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "crawler/fetch/http_inflate.h"
#include "crawler/fetch/spilled_body.h"

namespace velmora {

// What one response's body may be, decided once its header tells its content type.
struct TkxBodyRules {
  uint64_t Limit = 0;       // the largest body in bytes; 0: no limit
  uint64_t InMemory = 0;    // past this many bytes the body leaves memory; 0: it never does
  std::string SpillFolder;  // where it goes then; empty: it is dropped and only counted
  bool ReadBack = false;    // a complete body comes back into memory from its folder
};
using TkxBodyRulesOf = std::function<TkxBodyRules(const std::string& content_type)>;

class TkxBodySink {
 public:
  // StoreError: a body to be read back could not be written to or read from its file.
  enum class State : uint8_t { Open, TooLarge, DecompressError, StoreError };

  // `memory` and `spill` receive the body; `rules` may be empty (no limit, memory only),
  // and so may `spill` (memory only).
  TkxBodySink(std::string& memory, TkxSpilledBody* spill, TkxBodyRulesOf rules);
  ~TkxBodySink();

  // Starts a body, forgetting an earlier one. `inflate_encoding` (lower-cased) is
  // inflated when IsInflatedEncoding accepts it; a declared length past the limit ends
  // the body at once.
  void Begin(const std::string& content_type, std::string_view inflate_encoding, std::optional<uint64_t> declared);
  // The next bytes as they came; false once the body must end (the state says why).
  bool Put(std::string_view bytes);
  // The body is complete: false when its compressed stream was cut short. A body to be
  // read back is in memory again after it.
  bool Finish();
  // A failed request keeps nothing: memory emptied, a spilled file removed.
  void Clear();

  State Status() const { return state_; }
  // The limit the rules set for this body (0: none).
  uint64_t Limit() const { return rules_.Limit; }

 private:
  void Store(std::string_view bytes);
  void Spill(std::string_view bytes);

  std::string& memory_;
  TkxSpilledBody* spill_;
  TkxBodyRulesOf rules_of_;
  TkxBodyRules rules_;
  std::unique_ptr<TkxInflater> inflater_;
  uint64_t wire_bytes_ = 0;
  uint64_t stored_bytes_ = 0;
  State state_ = State::Open;
};

}  // namespace velmora
