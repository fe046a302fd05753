// Works the settings window a host has opened, as a user would but by messages: waits for it,
// photographs it, types a new access point code into the gateway page, opens the full settings
// list and photographs it, closes the list, and ends the window with OK or Cancel.
// Usage: window_driver <ok|cancel> <new access point code> <screenshot folder>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/windows/settings/window_kit.h"

namespace {

// The identifiers the windows give their controls and commands.
constexpr int kAccessPointCodeEdit = 1101;
constexpr int kSettingsListCommand = 2003;

struct FindById {
  int id;
  HWND found;
};

BOOL CALLBACK MatchId(HWND window, LPARAM data) {
  auto* find = reinterpret_cast<FindById*>(data);
  if (GetDlgCtrlID(window) != find->id) return TRUE;
  find->found = window;
  return FALSE;
}

// Any descendant: the page's controls are children of the page, the page of the tab control.
HWND Descendant(HWND window, int id) {
  FindById find{id, nullptr};
  EnumChildWindows(window, &MatchId, reinterpret_cast<LPARAM>(&find));
  return find.found;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: window_driver <ok|cancel> <access point code> <screenshot folder>\n");
    return 2;
  }
  const bool accept = std::wstring(argv[1]) == L"ok";
  const std::wstring folder = argv[3];
  HWND window = WaitForWindow(L"Настройки");
  if (window == nullptr) {
    std::fprintf(stderr, "no settings window\n");
    return 1;
  }
  Photograph(window, folder + L"\\settings-window.png");
  HWND edit = Descendant(window, kAccessPointCodeEdit);
  if (edit == nullptr) {
    std::fprintf(stderr, "no access point code edit\n");
    return 1;
  }
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[2]));

  // The list works on the device's own records; Cancel there restores them.
  PostMessageW(window, WM_COMMAND, kSettingsListCommand, 0);
  HWND list = WaitForWindow(L"Список настроек");
  if (list == nullptr) {
    std::fprintf(stderr, "no settings list\n");
    return 1;
  }
  Photograph(list, folder + L"\\settings-list.png");
  PostMessageW(list, WM_COMMAND, IDCANCEL, 0);
  for (int step = 0; step < kWaitSteps && IsWindow(list); ++step) Sleep(kStep);

  Photograph(window, folder + L"\\settings-window-typed.png");
  PostMessageW(window, WM_COMMAND, accept ? IDOK : IDCANCEL, 0);
  for (int step = 0; step < kWaitSteps && IsWindow(window); ++step) Sleep(kStep);
  if (IsWindow(window)) {
    std::fprintf(stderr, "the settings window stayed open\n");
    return 1;
  }
  return 0;
}
