#pragma once
// An in-memory dialog template without items: the windows create their controls themselves,
// laid out for the monitor's DPI, and the dialog manager gives them the keyboard handling
// (Tab, Enter, Esc), WM_HELP for F1 and the title bar's help button, and the modal loop.
#include <windows.h>

#include <string_view>
#include <vector>

namespace halcyra::ui::win {

class TDialogTemplate {
 public:
  TDialogTemplate(DWORD Style, DWORD ExStyle, std::wstring_view Caption);
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(FWords.data()); }

 private:
  std::vector<WORD> FWords;
};

}  // namespace halcyra::ui::win
