/*
 * Reads and sets list views and tooltips by handing them structures that live in their own
 * process. A TRemoteMemory is allocated there, the filled structure is written into it, the
 * message is sent with the remote address and, where there is an answer, it is read back. The
 * message goes out only after the write succeeded, so a process that cannot be opened gives an
 * empty or failed result.
 */
#include "remote_controls.h"

#include <commctrl.h>

#include <vector>

namespace {

constexpr size_t kTextChars = 1024;

}  // namespace

TRemoteMemory::TRemoteMemory(HWND Window, size_t Size) : FSize(Size) {
  DWORD process = 0;
  GetWindowThreadProcessId(Window, &process);
  FProcess = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process);
  // A failure here or in the allocation throws nothing: FAddress stays null, and Valid, Write and
  // Read report it.
  if (FProcess == nullptr) return;
  FAddress = VirtualAllocEx(FProcess, nullptr, Size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

TRemoteMemory::~TRemoteMemory() {
  // The release needs the process handle, so that is closed last; MEM_RELEASE demands a size of 0.
  if (FAddress != nullptr) VirtualFreeEx(FProcess, FAddress, 0, MEM_RELEASE);
  if (FProcess != nullptr) CloseHandle(FProcess);
}

bool TRemoteMemory::Write(const void* Data, size_t Size, size_t Offset) {
  SIZE_T done = 0;
  return Valid() && Offset + Size <= FSize && WriteProcessMemory(FProcess, At(Offset), Data, Size, &done) &&
         done == Size;
}

bool TRemoteMemory::Read(void* Data, size_t Size, size_t Offset) const {
  SIZE_T done = 0;
  return Valid() && Offset + Size <= FSize && ReadProcessMemory(FProcess, At(Offset), Data, Size, &done) &&
         done == Size;
}

std::wstring TRemoteMemory::ReadText(size_t Offset, size_t Chars) const {
  std::vector<wchar_t> text(Chars + 1, L'\0');
  if (!Read(text.data(), Chars * sizeof(wchar_t), Offset)) return {};
  text[Chars] = L'\0';
  return text.data();
}

std::wstring ListCell(HWND List, int Row, int Column) {
  TRemoteMemory remote(List, sizeof(LVITEMW) + kTextChars * sizeof(wchar_t));
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = Row;
  item.iSubItem = Column;
  // The list follows this pointer itself, so it must be an address in its process: the text area
  // right after the structure.
  item.pszText = static_cast<wchar_t*>(remote.At(sizeof(LVITEMW)));
  item.cchTextMax = static_cast<int>(kTextChars);
  const wchar_t nothing = L'\0';
  if (!remote.Write(&item, sizeof(item)) || !remote.Write(&nothing, sizeof(nothing), sizeof(LVITEMW))) return {};
  SendMessageW(List, LVM_GETITEMTEXTW, static_cast<WPARAM>(Row), reinterpret_cast<LPARAM>(remote.At()));
  return remote.ReadText(sizeof(LVITEMW), kTextChars - 1);
}

int ListRowNamed(HWND List, const std::wstring& Name) {
  const int rows = static_cast<int>(SendMessageW(List, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row) {
    // Equal names give the topmost row; an unreadable cell counts as empty text.
    if (ListCell(List, row, 0) == Name) return row;
  }
  return -1;
}

bool SelectListRow(HWND List, int Row) {
  TRemoteMemory remote(List, sizeof(LVITEMW));
  LVITEMW item{};
  // The mask names the state bits to change; the row travels in the message's first parameter.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  if (!remote.Write(&item, sizeof(item))) return false;
  SendMessageW(List, LVM_ENSUREVISIBLE, static_cast<WPARAM>(Row), FALSE);
  return SendMessageW(List, LVM_SETITEMSTATE, static_cast<WPARAM>(Row), reinterpret_cast<LPARAM>(remote.At())) != 0;
}

RECT ListRowRect(HWND List, int Row) {
  TRemoteMemory remote(List, sizeof(RECT));
  RECT rect{};
  // On input the left field chooses which rectangle is wanted; the reply overwrites the structure.
  rect.left = LVIR_BOUNDS;
  if (!remote.Write(&rect, sizeof(rect))) return {};
  SendMessageW(List, LVM_GETITEMRECT, static_cast<WPARAM>(Row), reinterpret_cast<LPARAM>(remote.At()));
  remote.Read(&rect, sizeof(rect));
  return rect;
}

std::wstring TooltipText(HWND Tooltip, HWND Owner) {
  TRemoteMemory remote(Tooltip, sizeof(TOOLINFOW) + kTextChars * sizeof(wchar_t));
  TOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  // With this flag the tool is identified by a window handle, so uId must hold Owner too.
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = Owner;
  tool.uId = reinterpret_cast<UINT_PTR>(Owner);
  tool.lpszText = static_cast<wchar_t*>(remote.At(sizeof(TOOLINFOW)));
  const wchar_t nothing = L'\0';
  if (!remote.Write(&tool, sizeof(tool)) || !remote.Write(&nothing, sizeof(nothing), sizeof(TOOLINFOW))) return {};
  SendMessageW(Tooltip, TTM_GETTEXTW, kTextChars, reinterpret_cast<LPARAM>(remote.At()));
  return remote.ReadText(sizeof(TOOLINFOW), kTextChars - 1);
}
