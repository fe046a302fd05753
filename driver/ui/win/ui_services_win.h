#pragma once
// What the settings windows ask of the desktop, on the platform's own dialogs: message boxes,
// opening a file or web address with its default application, and the file and folder choosers.
#include <windows.h>

#include <string>

namespace halcyra::ui::win {

void ErrorBox(HWND Owner, const std::string& Text);
void InformationBox(HWND Owner, const std::string& Text);
// A local file or a web address, opened by its default application; false when none opened it.
bool OpenDocument(const std::string& FileOrUrl, int Show = SW_SHOWNORMAL);
// A file chosen in the open-file dialog; empty when cancelled. `Filter` as the dialog takes it:
// pairs of a caption and a pattern, each ended by a NUL.
std::string ChooseFile(HWND Owner, const std::string& Folder, std::wstring_view Filter);
// A file-system folder chosen in the folder browser, without a button for a new folder; empty
// when cancelled.
std::string ChooseFolder(HWND Owner, const std::string& Title);

// Shows the busy cursor while alive.
class TBusyCursor {
 public:
  TBusyCursor() : FPrevious(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~TBusyCursor() { SetCursor(FPrevious != nullptr ? FPrevious : LoadCursorW(nullptr, IDC_ARROW)); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

 private:
  HCURSOR FPrevious;
};

}  // namespace halcyra::ui::win
