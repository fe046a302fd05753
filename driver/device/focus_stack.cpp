/*
 * Keeps a last-in, first-out record of the windows disabled for modal driver windows; each
 * StoreFocus needs one later RestoreFocus.
 */
#include "driver/device/focus_stack.h"

namespace halcyra {

void TFocusStack::StoreFocus() {
  const auto system = CurrentWindowSystem();
  const TWindowHandle window = system->ForegroundWindow();
  // A 0 is pushed too, so that every RestoreFocus pops the entry of its own StoreFocus.
  windows_.push_back(window);
  if (window != 0) system->EnableWindow(window, false);
}

void TFocusStack::RestoreFocus() {
  if (windows_.empty()) return;
  const TWindowHandle window = windows_.back();
  windows_.pop_back();
  if (window == 0) return;
  const auto system = CurrentWindowSystem();
  // Enabled before activation, since a disabled window cannot take input.
  system->EnableWindow(window, true);
  if (system->ForegroundWindow() == window) return;
  system->SetForegroundWindow(window);
  TMessage setFocus{.Msg = kSetFocusMessage};
  system->SendMessage(window, setFocus);
}

}  // namespace halcyra
