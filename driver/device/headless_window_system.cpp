/*
 * Stands in for a real window system with a locked map from handles to procedures, delivering
 * messages synchronously on the sender's thread.
 */
#include "driver/device/headless_window_system.h"

namespace halcyra {

void THeadlessWindowSystem::SendMessage(TWindowHandle Window, TMessage& Message) {
  TWindowProcedure procedure;
  {
    const std::lock_guard lock(mutex_);
    const auto it = windows_.find(Window);
    // An unknown or destroyed handle is ignored, and Message.Result keeps the caller's value.
    if (it == windows_.end()) return;
    procedure = it->second;  // called unlocked: it may create or destroy windows
  }
  procedure(Message);
}

TWindowHandle THeadlessWindowSystem::CreateMessageWindow(TWindowProcedure Procedure) {
  const std::lock_guard lock(mutex_);
  // Handles count up from 1 and are not reused after destruction; 0 stays free to mean no window.
  const TWindowHandle handle = next_++;
  windows_.emplace(handle, std::move(Procedure));
  return handle;
}

void THeadlessWindowSystem::DestroyMessageWindow(TWindowHandle Window) {
  const std::lock_guard lock(mutex_);
  windows_.erase(Window);
}

}  // namespace halcyra
