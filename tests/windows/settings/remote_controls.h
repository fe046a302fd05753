#pragma once
// The common controls of another process, read and set through memory in that process: the
// system copies the structures of their messages between processes for none of them (the
// helper and the window must be of one architecture).
#include <windows.h>

#include <cstddef>
#include <string>

// Memory in the process that owns a window, freed on destruction.
class TRemoteMemory {
 public:
  TRemoteMemory(HWND Window, size_t Size);
  ~TRemoteMemory();
  TRemoteMemory(const TRemoteMemory&) = delete;
  TRemoteMemory& operator=(const TRemoteMemory&) = delete;

  bool Valid() const { return FAddress != nullptr; }
  // The address in the other process, at `Offset` bytes.
  void* At(size_t Offset = 0) const { return static_cast<char*>(FAddress) + Offset; }
  bool Write(const void* Data, size_t Size, size_t Offset = 0);
  bool Read(void* Data, size_t Size, size_t Offset = 0) const;
  // A NUL-ended text of at most `Chars` characters at `Offset`.
  std::wstring ReadText(size_t Offset, size_t Chars) const;

 private:
  HANDLE FProcess = nullptr;
  void* FAddress = nullptr;
  size_t FSize = 0;
};

// A list view's cell as the list shows it.
std::wstring ListCell(HWND List, int Row, int Column);
// The first row whose first column reads `Name`; -1 when none does.
int ListRowNamed(HWND List, const std::wstring& Name);
// Selects and focuses one row, as a click on it would.
bool SelectListRow(HWND List, int Row);
// The row's rectangle in the list's client coordinates.
RECT ListRowRect(HWND List, int Row);
// The text a tooltip shows for the tool `Owner` registered by its window handle.
std::wstring TooltipText(HWND Tooltip, HWND Owner);
