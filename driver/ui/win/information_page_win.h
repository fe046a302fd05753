#pragma once
// The tab "Информация" of the common window: the device's type, model, version, developer,
// description and contacts, each a bold caption beside a wrapping value.
#include <array>

#include "driver/host/device_info.h"
#include "driver/ui/win/win_dialog.h"

namespace halcyra::ui::win {

class TWinInformationPage : public TWinDialog {
 public:
  SIZE PreferredClientSize() const override { return {288, 317}; }
  void Fill(const TDeviceInfoStruct& Info);

 protected:
  void OnInit() override;
  void Layout() override;

 private:
  static constexpr size_t kRows = 6;
  std::array<HWND, kRows> FCaptions{};
  std::array<HWND, kRows> FValues{};
};

}  // namespace halcyra::ui::win
