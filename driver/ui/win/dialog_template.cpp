#include "driver/ui/win/dialog_template.h"

#include <cstring>

namespace halcyra::ui::win {

TDialogTemplate::TDialogTemplate(DWORD Style, DWORD ExStyle, std::wstring_view Caption) {
  DLGTEMPLATE header{};
  header.style = Style;
  header.dwExtendedStyle = ExStyle;
  header.cdit = 0;
  // The size is set once the controls are laid out.
  FWords.resize(sizeof(header) / sizeof(WORD));
  std::memcpy(FWords.data(), &header, sizeof(header));
  FWords.push_back(0);  // no menu
  FWords.push_back(0);  // the standard dialog class
  for (wchar_t c : Caption) FWords.push_back(static_cast<WORD>(c));
  FWords.push_back(0);
}

}  // namespace halcyra::ui::win
