#pragma once
// The device base's window operations on the platform's windows: the host's foreground window,
// enabling, activating and messages act on real windows; hidden message windows stay the
// device base's own procedures.
#include "driver/device/headless_window_system.h"

namespace halcyra::ui::win {

class TWinWindowSystem : public THeadlessWindowSystem {
 public:
  TWindowHandle ForegroundWindow() override;
  void EnableWindow(TWindowHandle Window, bool Enable) override;
  void SetForegroundWindow(TWindowHandle Window) override;
  void SendMessage(TWindowHandle Window, TMessage& Message) override;
};

}  // namespace halcyra::ui::win
