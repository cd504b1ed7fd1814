#pragma once

#include "foundation/thread.h"

namespace velmora {

class TkxWorkerHost;

// One crawler worker. Created suspended by its host (the session) when work is queued, it runs
// one step below normal priority, takes units of work from the host
// and ends (freeing itself) after about two seconds without work or when the scan
// stops. Its end releases its thread cache item, its slot and its count.
class TkxThread_Worker : public TkxThread {
 public:
  explicit TkxThread_Worker(TkxWorkerHost* host);
  ~TkxThread_Worker() override;

  // How long a worker keeps polling without work before it ends.
  static constexpr int kIdlePollMs = 500;
  static constexpr int kIdlePolls = 4;

 protected:
  void ExecuteWork() override;

 private:
  TkxWorkerHost* host_;
  bool started_work_ = false;
};

}  // namespace velmora
