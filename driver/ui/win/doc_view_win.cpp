#include "driver/ui/win/doc_view_win.h"

#include <ole2.h>

#include "driver/ui/win/browser_site_win.h"
#include "driver/ui/win/win_text.h"

namespace halcyra::ui::win {
namespace {

// An embedded control wants the thread's OLE; the host's thread may have it already.
class TOleScope {
 public:
  TOleScope() : FInitialized(SUCCEEDED(OleInitialize(nullptr))) {}
  ~TOleScope() {
    if (FInitialized) OleUninitialize();
  }
  TOleScope(const TOleScope&) = delete;
  TOleScope& operator=(const TOleScope&) = delete;
  bool Initialized() const { return FInitialized; }

 private:
  bool FInitialized;
};

}  // namespace

TWinDocView::~TWinDocView() { ReleaseBrowser(); }

bool TWinDocView::Show(HWND Owner, const std::string& ACaption) {
  TOleScope ole;
  if (!ole.Initialized() || !TBrowserSite::EngineAvailable()) return false;
  // "Документ" until the caller's caption replaces it, as the window is made.
  const INT_PTR result = ShowModal(Owner, W(ACaption.empty() ? std::string("Документ") : ACaption));
  ReleaseBrowser();
  return result != kNoBrowser;
}

void TWinDocView::OnInit() {
  // A document window: resizable and maximizable, no context help of its own.
  SetWindowLongPtrW(Handle(), GWL_STYLE,
                    GetWindowLongPtrW(Handle(), GWL_STYLE) | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX);
  SetWindowLongPtrW(Handle(), GWL_EXSTYLE, GetWindowLongPtrW(Handle(), GWL_EXSTYLE) & ~WS_EX_CONTEXTHELP);
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  const SIZE size = PreferredClientSize();
  ResizeClient(size.cx, size.cy);
  CentreOnScreen();
  FSite = TBrowserSite::Create(Handle());
  if (FSite == nullptr || !FSite->Navigate(FHtmlFilePath.wstring())) EndModal(kNoBrowser);
}

void TWinDocView::CentreOnScreen() {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  RECT frame{};
  GetWindowRect(Handle(), &frame);
  if (!GetMonitorInfoW(MonitorFromWindow(Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
  const RECT& work = monitor.rcWork;
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  SetWindowPos(Handle(), nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinDocView::Layout() {
  if (FSite == nullptr) return;
  RECT client{};
  GetClientRect(Handle(), &client);
  FSite->Resize(client);
}

bool TWinDocView::OnCommand(int Id, int, HWND) {
  if (Id != IDOK && Id != IDCANCEL) return false;  // Esc and Enter close it, as a dialog
  EndModal(IDCANCEL);
  return true;
}

bool TWinDocView::OnMessage(UINT Message, WPARAM, LPARAM, INT_PTR&) {
  if (Message == WM_DESTROY) ReleaseBrowser();  // the control goes before its window
  return false;
}

void TWinDocView::ReleaseBrowser() {
  if (FSite == nullptr) return;
  FSite->Close();
  FSite->Release();
  FSite = nullptr;
}

}  // namespace halcyra::ui::win
