#pragma once

#include "crawler/options/crawl_options.h"

namespace velmora {

class TkxThread_Worker;
class TkxWorkSignal;

// What a worker needs of the scan that runs it: the scan hands out the units of work,
// counts its workers and says when to stop. The session implements it; the workers know
// nothing more of the session.
class TkxWorkerHost {
 public:
  virtual ~TkxWorkerHost() = default;

  // Where a worker reports what escapes its work (may be empty).
  virtual const TkxExceptionEvent& WorkerExceptionReport() const = 0;
  // A worker began and ended its run; every begun run ends once.
  virtual void WorkerStarted(TkxThread_Worker* worker) = 0;
  virtual void WorkerEnded(TkxThread_Worker* worker) = 0;
  // True once the scan has been asked to stop.
  virtual bool StopRequested() = 0;
  // Takes and does one unit of work on the calling worker; false when none was waiting.
  virtual bool StepOnce(TkxThread_Worker* worker) = 0;
  // True when no unit of work is queued or under way.
  virtual bool NothingLeftToDo() = 0;
  // Raised when work is queued, a worker ends or the scan stops.
  virtual TkxWorkSignal& Signal() = 0;
};

}  // namespace velmora
