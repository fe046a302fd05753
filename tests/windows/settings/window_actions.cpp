/*
 * Drives the windows of another process with messages, synthetic keys and polling. Waiting goes
 * through WaitUntil, which retries a condition, since the other process reacts in its own time.
 * Descendant and VisibleWindowOfThread pass a small structure to an enumeration callback that
 * fills in the first match and stops. ChooseFromMenu joins the pieces: it waits for OpenMenu, gets
 * the item's position from KeyStepsTo or the given layout, and posts that many Down keys before
 * Enter.
 */
#include "window_actions.h"

#include <vector>

namespace {

constexpr int kStepsPerSecond = 10;
constexpr DWORD kStep = 1000 / kStepsPerSecond;
constexpr int kMessageBoxText = 0xFFFF;

struct TFindById {
  int Id;
  HWND Found;
};

BOOL CALLBACK MatchId(HWND Window, LPARAM Data) {
  auto* find = reinterpret_cast<TFindById*>(Data);
  if (GetDlgCtrlID(Window) != find->Id) return TRUE;
  find->Found = Window;
  // FALSE ends the enumeration, so the first match in its order is kept; without one Found stays
  // null.
  return FALSE;
}

struct TFindOfThread {
  const wchar_t* Class;
  DWORD Thread;
  HWND Found;
};

BOOL CALLBACK MatchClassOfThread(HWND Window, LPARAM Data) {
  auto* find = reinterpret_cast<TFindOfThread*>(Data);
  wchar_t name[64] = {};
  GetClassNameW(Window, name, 64);
  if (GetWindowThreadProcessId(Window, nullptr) != find->Thread || lstrcmpiW(name, find->Class) != 0 ||
      IsWindowVisible(Window) == FALSE) {
    return TRUE;
  }
  find->Found = Window;
  return FALSE;
}

// The menu window's items as the keyboard walks them: separators are skipped. -1 when the menu
// cannot be read.
int KeyStepsTo(HMENU Menu, const std::wstring& Caption) {
  const int count = Menu != nullptr ? GetMenuItemCount(Menu) : -1;
  if (count < 0) return -1;
  int steps = 0;
  for (int index = 0; index < count; ++index) {
    wchar_t text[256] = {};
    // Rebuilt for each item because the call overwrites cch with the length it found.
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 255;
    if (GetMenuItemInfoW(Menu, static_cast<UINT>(index), TRUE, &info) == FALSE) continue;
    if ((info.fType & MFT_SEPARATOR) != 0) continue;
    ++steps;
    // Counted from 1: in a menu of A, a separator and B, B gives 2. The 0 after the loop means
    // that no item matched.
    if (Caption == text) return steps;
  }
  return 0;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& Done, int Seconds) {
  // The default 120 seconds make 1200 tries. The condition is tested before each sleep and once
  // more after the last, so even 0 seconds gives one test.
  for (int step = 0; step < Seconds * kStepsPerSecond; ++step) {
    if (Done()) return true;
    Sleep(kStep);
  }
  return Done();
}

HWND WaitForDialog(const wchar_t* Caption, HWND Except) {
  HWND found = nullptr;
  WaitUntil([&] {
    HWND window = nullptr;
    // Continues after the previous window, so that an excluded or hidden dialog does not mask a
    // later one with the same caption.
    while ((window = FindWindowExW(nullptr, window, L"#32770", Caption)) != nullptr) {
      if (window != Except && IsWindowVisible(window)) {
        found = window;
        return true;
      }
    }
    return false;
  });
  return found;
}

bool WaitGone(HWND Window) {
  return WaitUntil([Window] { return IsWindow(Window) == FALSE; });
}

HWND Descendant(HWND Window, int Id) {
  TFindById find{Id, nullptr};
  EnumChildWindows(Window, &MatchId, reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

HWND VisibleWindowOfThread(const wchar_t* Class, HWND Of) {
  TFindOfThread find{Class, GetWindowThreadProcessId(Of, nullptr), nullptr};
  EnumWindows(&MatchClassOfThread, reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

void Click(HWND Button) { PostMessageW(Button, BM_CLICK, 0, 0); }

void PostKey(HWND Control, UINT Key) {
  PostMessageW(Control, WM_KEYDOWN, Key, 1);
  // Repeat count 1, with the two top bits saying that the key was down and is now released.
  PostMessageW(Control, WM_KEYUP, Key, static_cast<LPARAM>(0xC0000001u));
}

bool PressKey(HWND Control, UINT Key) {
  HWND top = GetAncestor(Control, GA_ROOT);
  SetForegroundWindow(top);
  // The focus is the window's thread's to give: this thread borrows its input state meanwhile.
  const DWORD own = GetCurrentThreadId();
  const DWORD theirs = GetWindowThreadProcessId(Control, nullptr);
  AttachThreadInput(own, theirs, TRUE);
  SetFocus(Control);
  AttachThreadInput(own, theirs, FALSE);
  // SendInput delivers to whatever window is in front, so the keys must wait until this one is.
  if (!WaitUntil([&] { return GetForegroundWindow() == top; })) return false;
  INPUT keys[2] = {};
  keys[0].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = static_cast<WORD>(Key);
  keys[1] = keys[0];
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  // True means that both events were queued, not that the window has handled them.
  return SendInput(2, keys, sizeof(INPUT)) == 2;
}

bool RequestHelpOn(HWND Window, HWND Control) {
  RECT frame{};
  GetWindowRect(Control, &frame);
  HELPINFO help{};
  help.cbSize = sizeof(help);
  help.iContextType = HELPINFO_WINDOW;
  help.iCtrlId = GetDlgCtrlID(Control);
  help.hItemHandle = Control;
  help.dwContextId = GetWindowContextHelpId(Control);
  help.MousePos = POINT{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
  DWORD_PTR result = 0;
  // Sent, not posted, because the structure is local and must outlive the handling; a hung window
  // or ten seconds without an answer gives false.
  return SendMessageTimeoutW(Window, WM_HELP, 0, reinterpret_cast<LPARAM>(&help), SMTO_ABORTIFHUNG, 10000, &result) !=
         0;
}

void RightClick(HWND Window, POINT Where) {
  const LPARAM at = MAKELPARAM(Where.x, Where.y);
  POINT screen = Where;
  ClientToScreen(Window, &screen);
  // The cursor is placed in screen coordinates, while the messages carry client coordinates.
  SetCursorPos(screen.x, screen.y);
  PostMessageW(Window, WM_RBUTTONDOWN, MK_RBUTTON, at);
  PostMessageW(Window, WM_RBUTTONUP, 0, at);
}

std::wstring Text(HWND Window) {
  std::vector<wchar_t> text(static_cast<size_t>(GetWindowTextLengthW(Window)) + 1, L'\0');
  GetWindowTextW(Window, text.data(), static_cast<int>(text.size()));
  return text.data();
}

void SetText(HWND Window, const std::wstring& Text) {
  SendMessageW(Window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text.c_str()));
}

HWND OpenMenu() {
  HWND menu = nullptr;
  while ((menu = FindWindowExW(nullptr, menu, L"#32768", nullptr)) != nullptr) {
    if (IsWindowVisible(menu)) return menu;
  }
  return nullptr;
}

bool ChooseFromMenu(const std::wstring& Caption, const std::vector<std::wstring>& Layout) {
  HWND menu = nullptr;
  if (!WaitUntil([&] { return (menu = OpenMenu()) != nullptr; })) return false;
  int steps = KeyStepsTo(reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0)), Caption);
  if (steps < 0) {
    steps = 0;
    for (size_t index = 0; index < Layout.size() && steps == 0; ++index) {
      if (Layout[index] == Caption) steps = static_cast<int>(index) + 1;
    }
  }
  if (steps == 0) {
    PostKey(menu, VK_ESCAPE);
    return false;
  }
  // Counts from a menu with nothing selected yet: the first Down lands on the first item.
  for (int step = 0; step < steps; ++step) PostKey(menu, VK_DOWN);
  PostKey(menu, VK_RETURN);
  return WaitUntil([menu] { return IsWindow(menu) == FALSE || IsWindowVisible(menu) == FALSE; });
}

std::wstring MessageBoxText(HWND Box) { return Text(GetDlgItem(Box, kMessageBoxText)); }
