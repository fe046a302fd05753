// What the settings page asks of the driver: the terminal's initialisation and the key import.
#include "driver/gateway/device.h"
#include "driver/gateway_driver/driver.h"

namespace halcyra {
namespace {

constexpr int32_t kResultOk = 0;
constexpr int32_t kResultUnknownError = 1001;

}  // namespace

int32_t TDriver::UpdateCatalog(IDownloadProgress* Progress, size_t& Providers) {
  Providers = 0;
  if (!FDevice->LoadProviders(true, Progress)) return kResultUnknownError;
  Providers = FDevice->ServiceProviders().Count();
  return kResultOk;
}

TKeyImportResult TDriver::ImportKeys(const std::string& SourceFolder, TKeyCheckSettings Check) {
  if (Check.LibraryFolder.empty()) Check.LibraryFolder = FDevice->DriverFolder();
  return ImportCheckedKeyFiles(SourceFolder, KeyDataFolder(), Check);
}

}  // namespace halcyra
