#pragma once
// The device base's window operations on Qt: the host's foreground window is the application's
// active window, enabling and activating act on live top-level widgets only, and hidden message
// windows stay plain procedures (Qt needs no window to receive them).
#include "driver/device/headless_window_system.h"

class QWidget;

namespace halcyra::ui {

class TQtWindowSystem : public THeadlessWindowSystem {
 public:
  TWindowHandle ForegroundWindow() override;
  void EnableWindow(TWindowHandle Window, bool Enable) override;
  void SetForegroundWindow(TWindowHandle Window) override;
  void SendMessage(TWindowHandle Window, TMessage& Message) override;

  static TWindowHandle HandleOf(QWidget* Widget);
  // The top-level widget behind a handle; null for a handle of no live top-level widget, so a
  // stale handle on the focus stack is never dereferenced.
  static QWidget* WidgetOf(TWindowHandle Window);
};

// The process's QApplication: the host's when it has one, otherwise one made on first use and
// kept for the life of the process. Raises when the process runs a Qt application without widgets.
void EnsureApplication();

// Installs the Qt window system and the settings window into the device base.
void InstallSettingsUi();

}  // namespace halcyra::ui
