#pragma once

#include <cstdint>

#include "foundation/list.h"

namespace velmora {

// A last-in first-out stack over a TkxList whose slots are reused: popping only lowers
// Top, so a stack that once held n items keeps room for n until it is destroyed.
// Does not lock.
class TkxStackCore {
 public:
  void Push(void* item);
  // The top item, or nullptr when the stack is empty.
  void* Pop();
  bool IsEmpty() const { return top_ < 0; }
  int32_t Top() const { return top_; }
  const TkxList& List() const { return list_; }

 private:
  TkxList list_;
  int32_t top_ = -1;
};

}  // namespace velmora
