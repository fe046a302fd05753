#include "driver/ui/win/information_page_win.h"

#include <commctrl.h>

#include <algorithm>

#include "driver/host/device_types.h"
#include "driver/ui/win/win_text.h"

namespace halcyra::ui::win {
namespace {

constexpr const wchar_t* kCaptions[] = {L"Тип:",         L"Модель:",   L"Версия:",
                                        L"Разработчик:", L"Описание:", L"Контактная информация:"};
// Geometry at 96 DPI: the contacts are four lines and fill the rest.
constexpr int kMargin = 8;
constexpr int kCaptionWidth = 150;
constexpr int kRowHeight = 34;

}  // namespace

void TWinInformationPage::OnInit() {
  for (size_t row = 0; row < kRows; ++row) {
    FCaptions[row] = AddControl(WC_STATICW, kCaptions[row], SS_LEFT);
    MakeBold(FCaptions[row]);
    FValues[row] = AddControl(WC_STATICW, L"", SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL);
  }
}

void TWinInformationPage::Layout() {
  RECT client{};
  GetClientRect(Handle(), &client);
  const int width = MulDiv(client.right, 96, static_cast<int>(Dpi()));
  const int height = MulDiv(client.bottom, 96, static_cast<int>(Dpi()));
  const int valueLeft = kMargin + kCaptionWidth;
  const int valueWidth = std::max(width - valueLeft - kMargin, 40);
  for (size_t row = 0; row < kRows; ++row) {
    const int y = kMargin + static_cast<int>(row) * kRowHeight;
    const int rowHeight = row + 1 == kRows ? std::max(height - y - kMargin, kRowHeight) : kRowHeight - 4;
    // A caption wider than its column ("Контактная информация:" in bold) wraps within the row.
    Place(FCaptions[row], kMargin, y, kCaptionWidth - 4, rowHeight);
    Place(FValues[row], valueLeft, y, valueWidth, rowHeight);
  }
}

void TWinInformationPage::Fill(const TDeviceInfoStruct& Info) {
  const std::string version = VersionText(Info);
  // A static control shows no tab stops: the caption and its value are set apart by spaces.
  std::string contacts = ContactsText(Info);
  std::replace(contacts.begin(), contacts.end(), '\t', ' ');
  const std::string values[kRows] = {
      DeviceTypeName(Info.TypeName), Info.ModelName, version, Info.DeveloperName, Info.Description, contacts};
  for (size_t row = 0; row < kRows; ++row) SetWindowTextUtf8(FValues[row], values[row]);
}

}  // namespace halcyra::ui::win
