/*
 * Puts the tooltip control to two uses: THints attaches hover hints to a dialog's controls, and
 * THelpPopup shows one text at a given screen point on demand. THints also hangs a pointer to each
 * text on its control as a window property, and HintOf reads it back from the handle alone. THints
 * owns those strings, so its destructor removes the properties before they go. Without a tooltip
 * window the properties and the popup's stored text still work, but nothing appears.
 */
#include "driver/ui/win/help_popup_win.h"

#include <commctrl.h>

#include <memory>

namespace halcyra::ui::win {
namespace {

constexpr const wchar_t* kHintProperty = L"HalcyraHint";
constexpr COLORREF kHelpBackground = RGB(255, 255, 238);
constexpr int kHelpMargin = 5;
constexpr int kTipWidth = 400;

HWND CreateTooltip(HWND Owner, DWORD Style) {
  HWND tooltip =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | Style, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Owner, nullptr, nullptr, nullptr);
  // Setting a maximum width is also what makes a tooltip wrap long text and obey line breaks.
  if (tooltip != nullptr) SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, kTipWidth);
  return tooltip;
}

TOOLINFOW ToolOf(HWND Owner, HWND Control, UINT Flags) {
  TOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = Flags;
  tool.hwnd = Owner;
  tool.uId = reinterpret_cast<UINT_PTR>(Control);
  return tool;
}

}  // namespace

THints::THints(HWND Dialog) : FDialog(Dialog), FTooltip(CreateTooltip(Dialog, TTS_ALWAYSTIP)) {}

THints::~THints() {
  for (const auto& [control, text] : FTexts) {
    // A control may have been destroyed before its hints, and its handle is then skipped.
    if (IsWindow(control) != FALSE) RemovePropW(control, kHintProperty);
  }
  if (FTooltip != nullptr) DestroyWindow(FTooltip);
}

void THints::Add(HWND Control, std::wstring_view Hint) {
  // The property holds a bare pointer, so the string gets its own heap block, whose address stays
  // put when FTexts grows.
  auto hint = std::make_unique<std::wstring>(Hint);
  if (FTooltip != nullptr) {
    TOOLINFOW tool = ToolOf(FDialog, Control, TTF_IDISHWND | TTF_SUBCLASS);
    tool.lpszText = hint->data();
    SendMessageW(FTooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  SetPropW(Control, kHintProperty, hint.get());
  FTexts.emplace_back(Control, std::move(hint));
}

std::wstring HintOf(HWND Control) {
  const auto* hint = static_cast<const std::wstring*>(GetPropW(Control, kHintProperty));
  return hint != nullptr ? *hint : std::wstring();
}

THelpPopup::THelpPopup(HWND Owner) : FTooltip(CreateTooltip(Owner, 0)) {
  if (FTooltip == nullptr) return;
  // The tooltip finds a tool by its window and identifier, so Show and Hide must build the same
  // pair. TTF_TRACK leaves showing and hiding to the program, and TTF_ABSOLUTE puts the popup
  // exactly at the given point.
  TOOLINFOW tool = ToolOf(Owner, Owner, TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE);
  tool.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(FTooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(FTooltip, TTM_SETTIPBKCOLOR, kHelpBackground, 0);
  SendMessageW(FTooltip, TTM_SETTIPTEXTCOLOR, RGB(0, 0, 0), 0);
  RECT margins{kHelpMargin, kHelpMargin, kHelpMargin, kHelpMargin};
  SendMessageW(FTooltip, TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&margins));
}

THelpPopup::~THelpPopup() {
  if (FTooltip != nullptr) DestroyWindow(FTooltip);
}

void THelpPopup::Show(const std::wstring& Text, POINT Where) {
  Hide();
  // Stored before the early return, so the last text is kept even when it is empty or cannot be
  // shown.
  FText = Text;
  if (FTooltip == nullptr || Text.empty()) return;
  HWND owner = GetWindow(FTooltip, GW_OWNER);
  TOOLINFOW tool = ToolOf(owner, owner, TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE);
  tool.lpszText = FText.data();
  SendMessageW(FTooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(FTooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(Where.x, Where.y));
  SendMessageW(FTooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

void THelpPopup::Hide() {
  if (FTooltip == nullptr) return;
  HWND owner = GetWindow(FTooltip, GW_OWNER);
  TOOLINFOW tool = ToolOf(owner, owner, TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE);
  SendMessageW(FTooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace halcyra::ui::win
