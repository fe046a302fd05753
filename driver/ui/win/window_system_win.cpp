#include "driver/ui/win/window_system_win.h"

#include <windows.h>
// The device base names its operation as the platform does; the wide call is made by name.
#undef SendMessage

namespace halcyra::ui::win {
namespace {

// Only windows of this process are acted on: a stale handle may name another's window by now.
HWND OwnWindow(TWindowHandle Window) {
  HWND handle = reinterpret_cast<HWND>(Window);
  if (Window == 0 || IsWindow(handle) == FALSE) return nullptr;
  DWORD process = 0;
  GetWindowThreadProcessId(handle, &process);
  return process == GetCurrentProcessId() ? handle : nullptr;
}

}  // namespace

TWindowHandle TWinWindowSystem::ForegroundWindow() {
  HWND foreground = ::GetForegroundWindow();
  if (OwnWindow(reinterpret_cast<TWindowHandle>(foreground)) == nullptr) foreground = ::GetActiveWindow();
  return reinterpret_cast<TWindowHandle>(foreground);
}

void TWinWindowSystem::EnableWindow(TWindowHandle Window, bool Enable) {
  if (HWND handle = OwnWindow(Window)) ::EnableWindow(handle, Enable ? TRUE : FALSE);
}

void TWinWindowSystem::SetForegroundWindow(TWindowHandle Window) {
  if (HWND handle = OwnWindow(Window)) ::SetForegroundWindow(handle);
}

void TWinWindowSystem::SendMessage(TWindowHandle Window, TMessage& Message) {
  if (HWND handle = OwnWindow(Window)) {
    Message.Result = ::SendMessageW(handle, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  THeadlessWindowSystem::SendMessage(Window, Message);
}

}  // namespace halcyra::ui::win
