// Works the manual viewer of the settings window a host has opened, by messages: waits for the
// window, chooses "Справка" of its additional-actions menu, and reports what came up (the
// viewer with the browser control in it, or the message that the default application shows
// the manual), with a screenshot and the page shown; then closes both windows and reports
// whether the renderer's temporary folder went with the viewer. Its third use is that default
// application: it keeps the page it was given.
// Usage: manual_driver <report folder>
//        manual_driver opened <page> <report folder>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "screen_photo.h"
#include "window_actions.h"

namespace {

constexpr int kWaitSteps = 1200;  // 100 ms each: generous, a cold prefix is slow
constexpr DWORD kStep = 100;
constexpr int kHelpCommand = 2006;
constexpr int kMessageTextId = 0xFFFF;  // the text of a message box

bool WriteUtf8(const std::wstring& file, const std::wstring& text) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  FILE* out = _wfopen(file.c_str(), L"wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written;
}

std::wstring TempFolder() {
  std::vector<wchar_t> path(MAX_PATH + 1, L'\0');
  GetTempPathW(static_cast<DWORD>(path.size()), path.data());
  return path.data();
}

// The renderer's folders: named by an identifier in braces, below the temporary folder.
std::vector<std::wstring> RendererFolders() {
  std::vector<std::wstring> folders;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((TempFolder() + L"{*}").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return folders;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) folders.push_back(TempFolder() + found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return folders;
}

std::wstring ChildClasses(HWND window) {
  std::wstring classes;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[256] = {};
    GetClassNameW(child, name, 256);
    classes += std::wstring(classes.empty() ? L"" : L", ") + name;
  }
  return classes;
}

// The first of the windows that can answer the menu item.
HWND WaitForAnswer(std::wstring& kind) {
  for (int step = 0; step < kWaitSteps; ++step) {
    for (const wchar_t* caption : {L"Справка", L"Информация", L"Ошибка"}) {
      HWND window = FindWindowW(L"#32770", caption);
      if (window != nullptr && IsWindowVisible(window)) {
        kind = caption;
        return window;
      }
    }
    Sleep(kStep);
  }
  return nullptr;
}

void WaitUntilClosed(HWND window) {
  for (int step = 0; step < kWaitSteps && IsWindow(window); ++step) Sleep(kStep);
}

int Fail(const char* text) {
  std::fprintf(stderr, "%s\n", text);
  return 1;
}

int WorkTheWindows(const std::wstring& folder) {
  HWND settings = WaitForDialog(L"Настройки");
  if (settings == nullptr) return Fail("no settings window");
  PostMessageW(settings, WM_COMMAND, kHelpCommand, 0);
  std::wstring kind;
  HWND answer = WaitForAnswer(kind);
  if (answer == nullptr) return Fail("neither the viewer nor a message came");
  std::wstring report = L"window: " + kind + L"\n";
  if (kind == L"Справка") {
    RECT client{};
    GetClientRect(answer, &client);
    report += L"controls: " + ChildClasses(answer) + L"\n";
    report += L"client: " + std::to_wstring(client.right) + L"x" + std::to_wstring(client.bottom) + L"\n";
    for (const std::wstring& renderer : RendererFolders()) {
      CopyFileW((renderer + L"\\md.html").c_str(), (folder + L"\\shown-page.html").c_str(), FALSE);
    }
    Sleep(1000);  // the control draws what it has
    Photograph(answer, folder + L"\\manual-viewer.png");
  } else {
    wchar_t text[2048] = {};
    GetDlgItemTextW(answer, kMessageTextId, text, 2048);
    report += L"text: " + std::wstring(text) + L"\n";
    // The default application was started before the message: give it time to keep the page.
    const std::wstring opened = folder + L"\\opened-page.html";
    for (int step = 0;
         kind == L"Информация" && step < kWaitSteps && GetFileAttributesW(opened.c_str()) == INVALID_FILE_ATTRIBUTES;
         ++step) {
      Sleep(kStep);
    }
    Photograph(answer, folder + (kind == L"Информация" ? L"\\manual-fallback.png" : L"\\manual-error.png"));
  }
  PostMessageW(answer, WM_COMMAND, kind == L"Справка" ? IDCANCEL : IDOK, 0);
  WaitUntilClosed(answer);
  if (IsWindow(answer)) return Fail("the viewer or its message stayed open");
  // The renderer lets its folder go once the viewer or the message is closed.
  for (int step = 0; step < 50 && !RendererFolders().empty(); ++step) Sleep(kStep);
  report += L"renderer folders left: " + std::to_wstring(RendererFolders().size()) + L"\n";
  PostMessageW(settings, WM_COMMAND, IDCANCEL, 0);
  WaitUntilClosed(settings);
  if (!WriteUtf8(folder + L"\\manual.txt", report)) return Fail("cannot write the report");
  return IsWindow(settings) ? Fail("the settings window stayed open") : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && std::wstring(argv[1]) == L"opened") {
    return CopyFileW(argv[2], (std::wstring(argv[3]) + L"\\opened-page.html").c_str(), FALSE) ? 0 : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: manual_driver <report folder> | manual_driver opened <page> <report folder>\n");
    return 2;
  }
  return WorkTheWindows(argv[1]);
}
