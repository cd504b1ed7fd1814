#include "foundation/stack_core.h"

namespace velmora {

// A stack over list_ that appends only when top_ reaches its count, and otherwise overwrites a
// slot an earlier Pop left.
void TkxStackCore::Push(void* item) {
  ++top_;
  if (top_ == list_.Count()) {
    list_.Add(item);
  } else {
    list_.SetItem(top_, item);
  }
}

void* TkxStackCore::Pop() {
  if (top_ < 0) return nullptr;
  return list_.Item(top_--);
}

}  // namespace velmora
