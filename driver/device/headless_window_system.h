#pragma once
// Window operations without a display: no foreground window; message windows are handles that
// deliver the messages sent to them to their procedures.
#include <map>
#include <mutex>

#include "driver/device/window_system.h"

namespace halcyra {

class THeadlessWindowSystem : public IWindowSystem {
 public:
  TWindowHandle ForegroundWindow() override { return 0; }
  void EnableWindow(TWindowHandle, bool) override {}
  void SetForegroundWindow(TWindowHandle) override {}
  void SendMessage(TWindowHandle Window, TMessage& Message) override;
  TWindowHandle CreateMessageWindow(TWindowProcedure Procedure) override;
  void DestroyMessageWindow(TWindowHandle Window) override;

 private:
  std::mutex mutex_;
  TWindowHandle next_ = 1;
  std::map<TWindowHandle, TWindowProcedure> windows_;
};

}  // namespace halcyra
