#pragma once
// A window as the screen shows it, written as a PNG file.
#include <windows.h>

#include <string>

// The window brought to the front first.
bool Photograph(HWND Window, const std::wstring& File);
// Whatever the screen shows in `Area` (screen coordinates), e.g. a window with its pop-ups.
bool PhotographArea(const RECT& Area, const std::wstring& File);
