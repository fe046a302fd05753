#pragma once
// Sizes of the windows are written at 96 dots per inch and scaled to the monitor the window is
// on. The windows are made per-monitor aware whatever the host process is, so they stay sharp
// when moved between monitors (WM_DPICHANGED lays them out again).
#include <windows.h>

namespace halcyra::ui::win {

// The dots per inch of the monitor `Window` is on (96 on systems that cannot tell).
UINT WindowDpi(HWND Window);

inline int Scaled(int Pixels96, UINT Dpi) { return MulDiv(Pixels96, static_cast<int>(Dpi), 96); }

// The system's message font at `Dpi`, bold when asked; the caller deletes it.
HFONT CreateMessageFont(UINT Dpi, bool Bold = false);

// While alive, windows the thread creates are per-monitor aware (where the system knows that).
class TPerMonitorDpiScope {
 public:
  TPerMonitorDpiScope();
  ~TPerMonitorDpiScope();
  TPerMonitorDpiScope(const TPerMonitorDpiScope&) = delete;
  TPerMonitorDpiScope& operator=(const TPerMonitorDpiScope&) = delete;

 private:
  void* FPrevious = nullptr;
};

}  // namespace halcyra::ui::win
