#pragma once

#include "foundation/thread.h"

namespace velmora {

class TkxWebSiteLinksFetcher;

// One crawler worker. Created suspended by the session when work is queued, it runs
// one step below normal priority, takes units of work from the session's two stacks
// and ends (freeing itself) after about two seconds without work or when the scan
// stops. Its end releases its thread cache item, its slot and its count.
class TkxThread_Worker : public TkxThread {
 public:
  explicit TkxThread_Worker(TkxWebSiteLinksFetcher* session);
  ~TkxThread_Worker() override;

  TkxWebSiteLinksFetcher* Session() const { return session_; }

  // How long a worker keeps polling without work before it ends.
  static constexpr int kIdlePollMs = 500;
  static constexpr int kIdlePolls = 4;

 protected:
  void ExecuteWork() override;

 private:
  TkxWebSiteLinksFetcher* session_;
  bool started_work_ = false;
};

}  // namespace velmora
