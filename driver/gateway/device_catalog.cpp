// The provider catalog and the category tree: download, access filter, loading.
#include <chrono>
#include <string>

#include "driver/catalog/catalog_errors.h"
#include "driver/gateway/device.h"
#include "driver/gateway/device_guard.h"
#include "driver/gateway/file_download.h"
#include "driver/gateway/gateway_hosts.h"
#include "driver/gateway/gateway_texts.h"
#include "driver/support/file_lock.h"
#include "driver/support/file_status.h"
#include "driver/support/wait_work.h"

namespace halcyra {
namespace {

bool FileExists(const std::string& path) { return NameStatus(path).has_value(); }

void ClearReadOnly(const std::string& path) {
  // The error raised here unwinds to the Guarded call in DownloadCatalog, which returns false with
  // its text as the result description.
  if (const int error = MakeWritable(path); error != 0) throw MakeSystemError(error);
}

// Hosts of one machine share the data folder: one at a time checks, downloads, filters, saves and
// reads the catalog, so that none reads a file another is replacing or has not filtered yet. A
// host that would wait longer than a real refresh takes fails instead of hanging at switch-on.
constexpr const char* kCatalogLockFileName = "catalog.lock";
constexpr std::chrono::seconds kCatalogLockTimeout{300};

void CheckCatalogLock(const FileLock& lock, const std::string& path) {
  if (lock.outcome() == FileLock::Outcome::timedOut) {
    throw GatewayError("Каталог операторов обновляет другая программа: файл блокировки «" + path + "» занят дольше " +
                       std::to_string(kCatalogLockTimeout.count()) + " с");
  }
  if (!lock.locked()) {
    throw GatewayError("Не удалось открыть файл блокировки каталога «" + path + "»: " + SystemErrorText(lock.error()));
  }
}

}  // namespace

bool AccessAllowed(std::string_view accessString, int32_t n) {
  return n >= 1 && static_cast<size_t>(n) <= accessString.size() && accessString[static_cast<size_t>(n) - 1] == '1';
}

bool TDevice::LoadProviders(bool AUpdate, IDownloadProgress* progress) {
  if (!CheckEnabled()) return false;
  return Guarded([&] {
    const std::string lockPath = DataFile(kCatalogLockFileName);
    const FileLock lock(lockPath, kCatalogLockTimeout, [progress] {
      if (progress != nullptr) {
        progress->ProcessMessages();
      } else {
        RunWaitWork();
      }
    });
    CheckCatalogLock(lock, lockPath);
    const std::string catalog = DataFile(kCatalogFileName);
    bool download = AUpdate || !FileExists(catalog);
    if (download && !DownloadCatalog(progress)) return false;
    // The catalog is about to be replaced: the current provider would point into the old one.
    FCurrentProvider = nullptr;
    FServiceProviders.LoadFromFile(catalog);
    FProvidersGroups.LoadFromFile(DataFile(kGroupFileName));
    if (download && !FilterProviders()) {
      RemoveName(catalog);
      return false;
    }
    return true;
  });
}

bool TDevice::DownloadCatalog(IDownloadProgress* progress) {
  return Guarded([&] {
    const std::string catalog = DataFile(kCatalogFileName);
    if (FTestMode) {
      // Not examined: a failed copy leaves an earlier catalog, and without one the load fails.
      ReplaceFileWithCopy(FDriverFolder + kTestCatalogFileName, catalog);
    } else {
      DownloadFile(ProviderListUrl(), catalog, progress);
    }
    ClearReadOnly(catalog);
    DownloadFile(CategoryTreeUrl(), DataFile(kGroupFileName), progress);
    return true;
  });
}

bool TDevice::FilterProviders() {
  return Guarded([&] {
    FCurrentProvider = nullptr;
    const std::string& access = FPointInfo.PointAccessString;
    FServiceProviders.KeepOnly([&access](const TServiceProvider& provider) {
      bool allowed = AccessAllowed(access, provider.FCid);
      for (int32_t number : provider.FTTList) allowed = allowed || AccessAllowed(access, number);
      return allowed;
    });
    FServiceProviders.SaveToFile(DataFile(kCatalogFileName));
    return true;
  });
}

}  // namespace halcyra
