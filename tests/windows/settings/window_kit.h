#pragma once
// What the programs that work the windows under test share: waiting for a window, and
// screenshots as PNG files.
#include <windows.h>

#include <string>

inline constexpr int kWaitSteps = 1200;  // 100 ms each: generous, a cold prefix is slow
inline constexpr DWORD kStep = 100;

// The visible dialog with that caption (other than `except`), waited for; nullptr when none came.
HWND WaitForWindow(const wchar_t* caption, HWND except = nullptr);

// The window as the screen shows it, as a PNG; false when the file cannot be written.
bool Photograph(HWND window, const std::wstring& file);
