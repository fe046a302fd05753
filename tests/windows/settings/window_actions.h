#pragma once
// What a user does to the windows of another process, done by messages: waiting for a window,
// finding a control, clicking, typing, choosing from a menu, reading a message box.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Polls `Done` every 100 ms for up to two minutes (a cold prefix is slow), or `Seconds`; false
// on time-out.
bool WaitUntil(const std::function<bool()>& Done, int Seconds = 120);
// A visible top-level dialog with this caption, other than `Except`; null on time-out.
HWND WaitForDialog(const wchar_t* Caption, HWND Except = nullptr);
// Waits until the window is gone; false on time-out.
bool WaitGone(HWND Window);
// A descendant with this control identifier: the pages' controls are children of the pages.
HWND Descendant(HWND Window, int Id);
// A visible top-level window of this class owned by the thread of `Of`, e.g. a tooltip.
HWND VisibleWindowOfThread(const wchar_t* Class, HWND Of);

// A click on a button, without waiting for what it starts (a menu, a modal box).
void Click(HWND Button);
// A key pressed and released on the control, as the thread's loop receives it.
void PostKey(HWND Control, UINT Key);
// A key pressed on the keyboard with `Control` focused: the system makes of it what it makes of
// a real key (F1 becomes a request for help).
bool PressKey(HWND Control, UINT Key);
// What the title bar's help button ends in once a control is clicked: the request for help on
// it, at the middle of it. (Wine makes no help mode of the button, but carries the request.)
bool RequestHelpOn(HWND Window, HWND Control);
// A right-click at a point of the window's client area.
void RightClick(HWND Window, POINT Where);
std::wstring Text(HWND Window);
void SetText(HWND Window, const std::wstring& Text);

// Waits for the pop-up menu and chooses the item with this caption by the keyboard; false when
// it did not open or has no such item. Where the menu of another process cannot be read (Wine
// keeps menus in their process), the item is found in `Layout`, the menu's selectable items in
// the order the window makes them.
bool ChooseFromMenu(const std::wstring& Caption, const std::vector<std::wstring>& Layout);
// The pop-up menu open now; null when none is.
HWND OpenMenu();
// The text of a message box (its static with the system's identifier).
std::wstring MessageBoxText(HWND Box);
