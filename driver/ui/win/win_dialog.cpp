/*
 * Binds one C++ object to one dialog window: ShowModal or CreateAsChild passes `this` to the
 * dialog manager, Procedure stores it in DWLP_USER on WM_INITDIALOG, and Dispatch turns messages
 * into calls of the virtual handlers. The handle, the DPI and the two fonts are shared state, set
 * in that order before OnInit adds controls. Positions and sizes come in at 96 DPI and pass
 * through S on their way to the window.
 */
#include "driver/ui/win/win_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>

#include "driver/ui/win/dialog_template.h"
#include "driver/ui/win/dpi_scale.h"
#include "driver/ui/win/ui_services_win.h"
#include "driver/ui/win/win_text.h"

namespace halcyra::ui::win {

HINSTANCE ModuleInstance() {
  HMODULE module = nullptr;
  // The module is found by an address inside it. Its reference count stays unchanged, so callers
  // have nothing to release.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ModuleInstance), &module);
  return module;
}

std::string WindowTextUtf8(HWND Window) {
  const int length = GetWindowTextLengthW(Window);
  // One extra character holds the terminator GetWindowTextW writes; the string is then cut to what
  // was really copied, as the reported length may be larger.
  std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
  const int copied = GetWindowTextW(Window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(std::max(copied, 0)));
  std::string utf8 = U(text);
  // The text may be a typed secret, so the wide copy is wiped before its memory is freed; the
  // compiler may not drop this call as it could a plain fill.
  SecureZeroMemory(text.data(), text.size() * sizeof(wchar_t));
  return utf8;
}

TWinDialog::~TWinDialog() {
  if (FHandle != nullptr && IsWindow(FHandle)) {
    // Detached first: messages sent during DestroyWindow then find no object, and no virtual
    // handler runs after the derived part is gone.
    SetWindowLongPtrW(FHandle, DWLP_USER, 0);
    DestroyWindow(FHandle);
  }
  if (FFont != nullptr) DeleteObject(FFont);
  if (FBoldFont != nullptr) DeleteObject(FBoldFont);
}

INT_PTR TWinDialog::ShowModal(HWND Owner, std::wstring_view Caption) {
  TPerMonitorDpiScope perMonitor;
  const TDialogTemplate dialog(DS_MODALFRAME | DS_CONTEXTHELP | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                               WS_EX_CONTROLPARENT | WS_EX_CONTEXTHELP, Caption);
  // Returns only when the dialog has ended; `this` arrives as the LParam of WM_INITDIALOG.
  const INT_PTR result = DialogBoxIndirectParamW(ModuleInstance(), dialog.Get(), Owner, &TWinDialog::Procedure,
                                                 reinterpret_cast<LPARAM>(this));
  FHandle = nullptr;
  return result;
}

HWND TWinDialog::CreateAsChild(HWND Parent) {
  const TDialogTemplate dialog(DS_CONTROL | WS_CHILD, WS_EX_CONTROLPARENT, L"");
  return CreateDialogIndirectParamW(ModuleInstance(), dialog.Get(), Parent, &TWinDialog::Procedure,
                                    reinterpret_cast<LPARAM>(this));
}

// EndDialog only marks the dialog as finished; the modal loop ends after the current handler
// returns. A child page has no such loop.
void TWinDialog::EndModal(INT_PTR Result) { EndDialog(FHandle, Result); }

int TWinDialog::S(int Pixels96) const { return Scaled(Pixels96, FDpi); }

bool TWinDialog::OnCommand(int, int, HWND) { return false; }
bool TWinDialog::OnControlNotify(const NMHDR&, LRESULT&) { return false; }
bool TWinDialog::OnMessage(UINT, WPARAM, LPARAM, INT_PTR&) { return false; }
void TWinDialog::ReportFailure(const std::string& Text) { ErrorBox(FHandle, Text); }

HWND TWinDialog::AddControl(const wchar_t* Class, std::wstring_view Text, DWORD Style, int Id, DWORD ExStyle) {
  // A string_view need not end in a null, which CreateWindowExW requires. The control starts with
  // zero size until Layout places it.
  const std::wstring text(Text);
  HWND control = CreateWindowExW(ExStyle, Class, text.c_str(), Style | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, FHandle,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)), ModuleInstance(), nullptr);
  if (control != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
  return control;
}

void TWinDialog::MakeBold(HWND Control) {
  // Remembered so that ApplyFonts gives this control the bold font again after a DPI change.
  FBoldControls.push_back(Control);
  SendMessageW(Control, WM_SETFONT, reinterpret_cast<WPARAM>(FBoldFont), FALSE);
}

void TWinDialog::Place(HWND Control, int X, int Y, int Width, int Height) const {
  MoveWindow(Control, S(X), S(Y), S(Width), S(Height), TRUE);
}

void TWinDialog::ResizeClient(int Width96, int Height96) {
  RECT frame{0, 0, S(Width96), S(Height96)};
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(FHandle, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(FHandle, GWL_EXSTYLE));
  // Grows the client rectangle to the outer frame. Left and top may turn negative, so the window
  // size is taken from the differences.
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  SetWindowPos(FHandle, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int TWinDialog::TextWidth96(HWND Control) const {
  const int length = GetWindowTextLengthW(Control);
  std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
  text.resize(static_cast<size_t>(std::max(GetWindowTextW(Control, text.data(), static_cast<int>(text.size())), 0)));
  HDC dc = GetDC(Control);
  // A new DC has the system font, so the control's own is selected for measuring and the old one
  // restored before release.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(Control, dc);
  // Back to 96 DPI: 180 pixels at 144 DPI give 120.
  return MulDiv(size.cx, 96, static_cast<int>(FDpi));
}

void TWinDialog::UpdateFonts() {
  HFONT font = CreateMessageFont(FDpi);
  HFONT bold = CreateMessageFont(FDpi, true);
  // After the swaps the locals hold the old fonts. They are deleted only once ApplyFonts has moved
  // the children to the new ones, since a control keeps using the handle it was given.
  std::swap(font, FFont);
  std::swap(bold, FBoldFont);
  ApplyFonts();
  if (font != nullptr) DeleteObject(font);
  if (bold != nullptr) DeleteObject(bold);
}

void TWinDialog::ApplyFonts() {
  for (HWND child = GetWindow(FHandle, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const bool bold = std::find(FBoldControls.begin(), FBoldControls.end(), child) != FBoldControls.end();
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(bold ? FBoldFont : FFont), TRUE);
  }
}

INT_PTR CALLBACK TWinDialog::Procedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  // Dispatch and the handlers use FHandle, so it is set before the first dispatch.
  if (Message == WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<TWinDialog*>(LParam);
    SetWindowLongPtrW(Window, DWLP_USER, LParam);
    dialog->FHandle = Window;
  }
  auto* dialog = reinterpret_cast<TWinDialog*>(GetWindowLongPtrW(Window, DWLP_USER));
  // Messages before WM_INITDIALOG, or after the object is detached, get the default handling.
  if (dialog == nullptr) return FALSE;
  try {
    return dialog->Dispatch(Message, WParam, LParam);
  } catch (const std::exception& error) {
    dialog->ReportFailure(error.what());
  } catch (...) {
    dialog->ReportFailure("Неизвестная ошибка");
  }
  // After a reported failure the message counts as handled; the dialog stays open.
  return TRUE;
}

INT_PTR TWinDialog::Dispatch(UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_INITDIALOG: {
      FDpi = WindowDpi(FHandle);
      UpdateFonts();
      OnInit();
      // Asked after OnInit, so a subclass can measure the controls it created.
      const SIZE size = PreferredClientSize();
      ResizeClient(size.cx, size.cy);
      // Called explicitly too, because WM_SIZE does not come when the size stays the same.
      Layout();
      return TRUE;
    }
    case WM_SIZE: Layout(); return FALSE;
    case 0x02E0: {  // WM_DPICHANGED: the suggested frame, then everything at the new scale
      FDpi = HIWORD(WParam);
      UpdateFonts();
      const auto* frame = reinterpret_cast<const RECT*>(LParam);
      SetWindowPos(FHandle, nullptr, frame->left, frame->top, frame->right - frame->left, frame->bottom - frame->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      Layout();
      return TRUE;
    }
    case WM_NCDESTROY:
      // A page goes with its window: its handle is not kept to be destroyed again later.
      SetWindowLongPtrW(FHandle, DWLP_USER, 0);
      FHandle = nullptr;
      return FALSE;
    case WM_COMMAND: return OnCommand(LOWORD(WParam), HIWORD(WParam), reinterpret_cast<HWND>(LParam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (!OnControlNotify(*reinterpret_cast<const NMHDR*>(LParam), result)) return FALSE;
      // For WM_NOTIFY the return value only says that the message was handled; the answer itself
      // travels in DWLP_MSGRESULT, written last so that nested messages cannot replace it.
      SetWindowLongPtrW(FHandle, DWLP_MSGRESULT, result);
      return TRUE;
    }
    default: {
      INT_PTR result = FALSE;
      // Some messages, such as the WM_CTLCOLOR family, take their answer straight from the return
      // value, so the handler's full result is passed on.
      return OnMessage(Message, WParam, LParam, result) ? result : FALSE;
    }
  }
}

}  // namespace halcyra::ui::win
