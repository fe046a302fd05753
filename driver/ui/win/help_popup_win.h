#pragma once
// The hints of controls: shown as tooltips while the mouse rests on them, and as the pop-up of
// context help (F1, the title bar's help button) at a given point, on the pale yellow of the
// help pop-ups.
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace halcyra::ui::win {

// The tooltips of one dialog; each control's hint is also kept on the control, where context
// help finds it.
class THints {
 public:
  explicit THints(HWND Dialog);
  ~THints();
  THints(const THints&) = delete;
  THints& operator=(const THints&) = delete;

  void Add(HWND Control, std::wstring_view Hint);

 private:
  HWND FDialog;
  HWND FTooltip;
  // The texts the controls point to; owned here, removed from live controls on destruction.
  std::vector<std::pair<HWND, std::unique_ptr<std::wstring>>> FTexts;
};

// The hint of `Control`; empty when it has none.
std::wstring HintOf(HWND Control);

// One pop-up of context help at a time.
class THelpPopup {
 public:
  explicit THelpPopup(HWND Owner);
  ~THelpPopup();
  THelpPopup(const THelpPopup&) = delete;
  THelpPopup& operator=(const THelpPopup&) = delete;

  // Shows `Text` (CR LF breaks lines) with its top-left corner at `Where` (screen coordinates);
  // hides the pop-up for an empty text.
  void Show(const std::wstring& Text, POINT Where);
  void Hide();
  const std::wstring& Text() const { return FText; }

 private:
  HWND FTooltip;
  std::wstring FText;
};

}  // namespace halcyra::ui::win
