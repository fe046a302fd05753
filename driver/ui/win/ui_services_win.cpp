#include "driver/ui/win/ui_services_win.h"

#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <vector>

#include "driver/ui/win/win_text.h"

namespace halcyra::ui::win {
namespace {

// The shell's folder browser wants the thread's COM apartment; the host may have one already.
class TComScope {
 public:
  TComScope() : FInitialized(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~TComScope() {
    if (FInitialized) CoUninitialize();
  }
  TComScope(const TComScope&) = delete;
  TComScope& operator=(const TComScope&) = delete;

 private:
  bool FInitialized;
};

}  // namespace

void ErrorBox(HWND Owner, const std::string& Text) {
  MessageBoxW(Owner, W(Text).c_str(), L"Ошибка", MB_OK | MB_ICONERROR);
}

void InformationBox(HWND Owner, const std::string& Text) {
  MessageBoxW(Owner, W(Text).c_str(), L"Информация", MB_OK | MB_ICONINFORMATION);
}

bool OpenDocument(const std::string& FileOrUrl, int Show) {
  const HINSTANCE result = ShellExecuteW(nullptr, L"open", W(FileOrUrl).c_str(), nullptr, nullptr, Show);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

std::string ChooseFile(HWND Owner, const std::string& Folder, std::wstring_view Filter) {
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring folder = W(Folder);
  std::wstring filter(Filter);
  filter.push_back(L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = Owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
  if (GetOpenFileNameW(&dialog) == FALSE) return {};
  return U(file.data());
}

std::string ChooseFolder(HWND Owner, const std::string& Title) {
  TComScope com;
  const std::wstring title = W(Title);
  BROWSEINFOW browse{};
  browse.hwndOwner = Owner;
  browse.lpszTitle = title.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
  if (chosen == nullptr) return {};
  std::vector<wchar_t> path(MAX_PATH * 4, L'\0');
  const bool ok = SHGetPathFromIDListEx(chosen, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT) != FALSE;
  CoTaskMemFree(chosen);
  return ok ? U(path.data()) : std::string();
}

}  // namespace halcyra::ui::win
