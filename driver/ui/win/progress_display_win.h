#pragma once
// A progress bar control as the catalog download's progress display. The download runs on the
// window's thread; between chunks the thread's messages are dispatched, so the window repaints
// and answers while it lasts.
#include <windows.h>

#include "driver/gateway_driver/catalog_progress.h"
#include "driver/ui/progress_scale.h"

namespace halcyra::ui::win {

class TProgressBarDisplay : public IDownloadProgress {
 public:
  // `Dialog` gets the dialog keys of the messages dispatched meanwhile.
  TProgressBarDisplay(HWND Bar, HWND Dialog) : FBar(Bar), FDialog(Dialog) {}
  int64_t Min() const override { return 0; }
  // Shows the bar as busy (marquee) until the download knows its size.
  void Start();
  void SetMax(int64_t maximum) override;
  void SetPosition(int64_t position) override;
  void StepBy(int64_t delta) override;
  void ProcessMessages() override;

 private:
  HWND FBar;
  HWND FDialog;
  TProgressScale FScale;
};

// Dispatches the thread's waiting messages; a WM_QUIT is put back for the host's loop.
void PumpMessages(HWND Dialog);

}  // namespace halcyra::ui::win
