#include "driver/support/wait_work.h"

#include <utility>

namespace halcyra {
namespace {

thread_local ScopedWaitWork* tCurrent = nullptr;
thread_local bool tRunning = false;

}  // namespace

ScopedWaitWork::ScopedWaitWork(std::function<void()> work) : work_(std::move(work)), outer_(tCurrent) {
  tCurrent = this;
}

ScopedWaitWork::~ScopedWaitWork() { tCurrent = outer_; }

void RunWaitWork() {
  if (tCurrent == nullptr || tRunning || !tCurrent->work_) return;
  tRunning = true;
  struct Reset {
    ~Reset() { tRunning = false; }
  } reset;
  tCurrent->work_();
}

}  // namespace halcyra
