#pragma once
// The few window operations the device base needs: the foreground window of the host, enabling
// a window for input, activating it, sending it a message, and hidden message windows. The
// settings UI binds them to its toolkit; until then the headless system stands in: there is no
// foreground window, and message windows receive what is sent to them.
#include <cstdint>
#include <functional>
#include <memory>

namespace halcyra {

// 0 means no window.
using TWindowHandle = uintptr_t;

struct TMessage {
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

// Tells a window that it now has the keyboard focus.
inline constexpr uint32_t kSetFocusMessage = 0x0007;

using TWindowProcedure = std::function<void(TMessage& Message)>;

class IWindowSystem {
 public:
  virtual ~IWindowSystem() = default;

  virtual TWindowHandle ForegroundWindow() = 0;
  virtual void EnableWindow(TWindowHandle Window, bool Enable) = 0;
  virtual void SetForegroundWindow(TWindowHandle Window) = 0;
  virtual void SendMessage(TWindowHandle Window, TMessage& Message) = 0;

  // A window that is never shown and only receives messages, handled by `Procedure`.
  virtual TWindowHandle CreateMessageWindow(TWindowProcedure Procedure) = 0;
  virtual void DestroyMessageWindow(TWindowHandle Window) = 0;
};

// The window system of the process; the headless one until another is installed.
std::shared_ptr<IWindowSystem> CurrentWindowSystem();
// Installs `System` (the headless one for null) and returns the one it replaces.
std::shared_ptr<IWindowSystem> InstallWindowSystem(std::shared_ptr<IWindowSystem> System);

}  // namespace halcyra
