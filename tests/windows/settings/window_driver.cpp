// Works the settings window a host has opened, as a user would but by messages: waits for it,
// photographs it, types a new access point code into the gateway page, opens the full settings
// list and photographs it, closes the list, and ends the window with OK or Cancel.
// Usage: window_driver <ok|cancel> <new access point code> <screenshot folder>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The identifiers the windows give their controls and commands.
constexpr int kAccessPointCodeEdit = 1101;
constexpr int kSettingsListCommand = 2003;
constexpr int kWaitSteps = 1200;  // 100 ms each: generous, a cold prefix is slow
constexpr DWORD kStep = 100;

HWND WaitForWindow(const wchar_t* caption, HWND except = nullptr) {
  for (int step = 0; step < kWaitSteps; ++step) {
    HWND window = FindWindowW(L"#32770", caption);
    if (window != nullptr && window != except && IsWindowVisible(window)) return window;
    Sleep(kStep);
  }
  return nullptr;
}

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

// The window as the screen shows it, as a 24-bit BMP.
bool Photograph(HWND window, const std::wstring& file) {
  SetForegroundWindow(window);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
  Sleep(500);  // the X server draws after the messages
  RECT frame{};
  GetWindowRect(window, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) / 4) * 4;
  std::vector<unsigned char> pixels(stride * static_cast<DWORD>(height));
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  BITMAPFILEHEADER fileHeader{};
  fileHeader.bfType = 0x4D42;
  fileHeader.bfOffBits = sizeof(fileHeader) + sizeof(header);
  fileHeader.bfSize = fileHeader.bfOffBits + static_cast<DWORD>(pixels.size());
  FILE* out = _wfopen(file.c_str(), L"wb");
  if (out == nullptr) return false;
  std::fwrite(&fileHeader, sizeof(fileHeader), 1, out);
  std::fwrite(&header, sizeof(header), 1, out);
  std::fwrite(pixels.data(), 1, pixels.size(), out);
  std::fclose(out);
  return true;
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
  Photograph(window, folder + L"\\settings-window.bmp");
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
  Photograph(list, folder + L"\\settings-list.bmp");
  PostMessageW(list, WM_COMMAND, IDCANCEL, 0);
  for (int step = 0; step < kWaitSteps && IsWindow(list); ++step) Sleep(kStep);

  Photograph(window, folder + L"\\settings-window-typed.bmp");
  PostMessageW(window, WM_COMMAND, accept ? IDOK : IDCANCEL, 0);
  for (int step = 0; step < kWaitSteps && IsWindow(window); ++step) Sleep(kStep);
  if (IsWindow(window)) {
    std::fprintf(stderr, "the settings window stayed open\n");
    return 1;
  }
  return 0;
}
