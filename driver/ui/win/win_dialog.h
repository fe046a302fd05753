#pragma once
// A dialog window run by the platform's dialog manager from an empty template: modal (with its
// own loop, the owner disabled meanwhile) or as a child page inside another dialog. Subclasses
// create their controls in OnInit and place them in Layout, which runs again when the monitor's
// DPI changes. No exception leaves the dialog procedure: a failing handler shows its text.
#include <windows.h>

#include <string>
#include <vector>

namespace halcyra::ui::win {

class TWinDialog {
 public:
  TWinDialog() = default;
  virtual ~TWinDialog();
  TWinDialog(const TWinDialog&) = delete;
  TWinDialog& operator=(const TWinDialog&) = delete;

  // Runs the dialog modally over `Owner`; the result passed to EndModal.
  INT_PTR ShowModal(HWND Owner, std::wstring_view Caption);
  // Creates the dialog as a borderless child of `Parent`, able to take the focus by Tab.
  HWND CreateAsChild(HWND Parent);
  void EndModal(INT_PTR Result);

  HWND Handle() const { return FHandle; }
  UINT Dpi() const { return FDpi; }
  int S(int Pixels96) const;
  HFONT Font() const { return FFont; }
  HFONT BoldFont() const { return FBoldFont; }

  // The client size at 96 DPI the dialog wants.
  virtual SIZE PreferredClientSize() const = 0;

 protected:
  virtual void OnInit() {}
  virtual void Layout() {}
  // WM_COMMAND; true when handled.
  virtual bool OnCommand(int Id, int Code, HWND Control);
  // WM_NOTIFY; true when handled, `Result` its answer.
  virtual bool OnControlNotify(const NMHDR& Header, LRESULT& Result);
  // Any other message; true when handled.
  virtual bool OnMessage(UINT Message, WPARAM WParam, LPARAM LParam, INT_PTR& Result);
  // A failure of a handler: an error box by default.
  virtual void ReportFailure(const std::string& Text);

  // A control with the dialog's font; `Id` for WM_COMMAND, `HelpContext` for context help.
  HWND AddControl(const wchar_t* Class, std::wstring_view Text, DWORD Style, int Id = 0, DWORD ExStyle = 0);
  HWND Item(int Id) const { return GetDlgItem(FHandle, Id); }
  // Places a control at 96-DPI coordinates of the client area.
  void Place(HWND Control, int X, int Y, int Width, int Height) const;
  void ResizeClient(int Width96, int Height96);
  // The width of a control's text in its font, at 96 DPI.
  int TextWidth96(HWND Control) const;

 private:
  static INT_PTR CALLBACK Procedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
  INT_PTR Dispatch(UINT Message, WPARAM WParam, LPARAM LParam);
  void UpdateFonts();
  void ApplyFonts();

  HWND FHandle = nullptr;
  UINT FDpi = 96;
  HFONT FFont = nullptr;
  HFONT FBoldFont = nullptr;
  std::vector<HWND> FBoldControls;

 protected:
  // Controls shown in bold.
  void MakeBold(HWND Control);
};

// The process's instance handle of this module (the DLL, not the host).
HINSTANCE ModuleInstance();

}  // namespace halcyra::ui::win
