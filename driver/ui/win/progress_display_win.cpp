#include "driver/ui/win/progress_display_win.h"

#include <commctrl.h>

#include <cstdint>

namespace halcyra::ui::win {

void TProgressBarDisplay::Start() {
  FScale.Reset();
  SetWindowLongPtrW(FBar, GWL_STYLE, GetWindowLongPtrW(FBar, GWL_STYLE) | PBS_MARQUEE);
  SendMessageW(FBar, PBM_SETMARQUEE, TRUE, 0);
  ShowWindow(FBar, SW_SHOW);
}

void TProgressBarDisplay::SetMax(int64_t maximum) {
  SendMessageW(FBar, PBM_SETMARQUEE, FALSE, 0);
  SetWindowLongPtrW(FBar, GWL_STYLE, GetWindowLongPtrW(FBar, GWL_STYLE) & ~static_cast<LONG_PTR>(PBS_MARQUEE));
  SendMessageW(FBar, PBM_SETRANGE32, 0, FScale.SetMax(maximum));
}

void TProgressBarDisplay::SetPosition(int64_t position) {
  SendMessageW(FBar, PBM_SETPOS, static_cast<WPARAM>(FScale.SetPosition(position)), 0);
}

void TProgressBarDisplay::StepBy(int64_t delta) {
  SendMessageW(FBar, PBM_SETPOS, static_cast<WPARAM>(FScale.StepBy(delta)), 0);
}

void TProgressBarDisplay::ProcessMessages() { PumpMessages(FDialog); }

void PumpMessages(HWND Dialog) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    HWND top = Dialog != nullptr ? GetAncestor(Dialog, GA_ROOT) : nullptr;
    if (top != nullptr && IsDialogMessageW(top, &message) != FALSE) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace halcyra::ui::win
