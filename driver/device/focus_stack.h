#pragma once
// The host's windows around the driver's modal windows: the host's foreground window is disabled
// while a driver window is up and re-enabled and re-activated afterwards. Nested driver windows
// stack their handles.
#include <vector>

#include "driver/device/window_system.h"

namespace halcyra {

class TFocusStack {
 public:
  // Pushes the current foreground window (0 when there is none) and disables it for input.
  void StoreFocus();
  // Pops the last handle; a window is re-enabled and, unless it is already in front, brought to
  // the foreground and told it has the focus. Nothing when the stack is empty.
  void RestoreFocus();

  const std::vector<TWindowHandle>& Windows() const { return windows_; }

 private:
  std::vector<TWindowHandle> windows_;
};

}  // namespace halcyra
