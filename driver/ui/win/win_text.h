#pragma once
// The driver's UTF-8 text at the wide API of the windows, and back.
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/files/wide_text.h"

namespace halcyra::ui::win {

inline std::wstring W(std::string_view utf8) { return WideFromUtf8(utf8); }
inline std::string U(std::wstring_view wide) { return Utf8FromWide(wide); }

// A control's text as UTF-8.
std::string WindowTextUtf8(HWND Window);
inline void SetWindowTextUtf8(HWND Window, std::string_view Utf8) { SetWindowTextW(Window, W(Utf8).c_str()); }

}  // namespace halcyra::ui::win
