#include "driver/ui/settings_sequences.h"

#include <exception>

#include "driver/device/base_device.h"
#include "driver/gateway_driver/catalog_progress.h"
#include "driver/gateway_driver/driver.h"
#include "driver/host/result_codes/result_codes.h"
#include "driver/support/wait_work.h"

namespace halcyra::ui {
namespace {

constexpr int32_t kInvalidDeviceParameters = 1020;

}  // namespace

int32_t EnableDeviceWithPage(TBaseDevice& Device, const std::function<bool()>& SavePage,
                             std::string& ResultDescription) {
  Device.StoreSettings();
  if (!SavePage()) return kInvalidDeviceParameters;
  return Device.Enable(ResultDescription);
}

bool TestDeviceWithPages(TBaseDevice& Device, const std::function<bool()>& SavePages, std::string& Text) {
  bool success = false;
  Device.StoreSettings();
  try {
    if (SavePages()) {
      std::string description;
      const int32_t code = Device.Enable(description);
      Text = ResultCodeText(code, description);
      success = code == 0;
    } else {
      Text = "Не удалось записать текущие настройки";
    }
    if (success) success = Device.DeviceTest(Text);
  } catch (...) {
    Device.Disable();
    Device.RestoreSettings();
    throw;
  }
  Device.Disable();
  Device.RestoreSettings();
  return success;
}

TTerminalInitialisation InitialiseTerminal(TDriver& Driver, IDownloadProgress& Progress,
                                           const std::function<int32_t(std::string&)>& EnableDevice,
                                           const std::function<void()>& DisableDevice) {
  int32_t result = kResultOk;
  std::string failure;
  size_t providers = 0;
  // The bar and the waiting controls show at once, and the window keeps handling its events
  // while every transfer of the switch-on and the download waits on the gateway.
  Progress.ProcessMessages();
  try {
    const ScopedWaitWork answering([&Progress] { Progress.ProcessMessages(); });
    std::string description;
    result = EnableDevice(description);
    if (result == kResultOk) result = Driver.UpdateCatalog(&Progress, providers);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  // The trial never keeps the page's values: the device gets back what it had.
  try {
    DisableDevice();
  } catch (const std::exception& error) {
    if (failure.empty()) failure = error.what();
  }
  if (!failure.empty()) return {false, failure};
  if (result != kResultOk) return {false, Driver.GetDriverResultDescription(result)};
  return {true, "Список операторов загружен: " + std::to_string(providers)};
}

}  // namespace halcyra::ui
