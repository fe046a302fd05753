#pragma once
// What a blocking wait on this thread lets run meanwhile: the settings window handles its events
// while a transfer waits on a slow gateway. Waits call RunWaitWork at least about once a second;
// the work of the innermost scope on the thread runs, none outside every scope.
#include <functional>

namespace halcyra {

class ScopedWaitWork {
 public:
  explicit ScopedWaitWork(std::function<void()> work);
  ~ScopedWaitWork();
  ScopedWaitWork(const ScopedWaitWork&) = delete;
  ScopedWaitWork& operator=(const ScopedWaitWork&) = delete;

 private:
  friend void RunWaitWork();
  std::function<void()> work_;
  ScopedWaitWork* outer_;
};

// Runs the thread's wait work, if any. A wait inside that work (a transfer the work starts)
// does not run it again.
void RunWaitWork();

}  // namespace halcyra
