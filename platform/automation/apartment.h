#pragma once
// The apartment of an object of the apartment threading model: the thread that created it.
// Such an object is called on that thread only; the platform refuses a call that arrives on
// any other with RPC_E_WRONG_THREAD, before the object sees it.
#include <string>
#include <thread>

#include "platform/automation/export.h"

namespace automation {

class AUTOMATION_API Apartment {
 public:
  // The apartment of the calling thread.
  Apartment() noexcept;

  bool IsCurrentThread() const noexcept;
  // "thread A, created on thread B", for the line that records a refused call.
  std::string ForeignCallText() const;

 private:
  std::thread::id home_;
};

}  // namespace automation
