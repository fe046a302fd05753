// The provider catalog and the category tree: download, access filter, loading.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "driver/catalog/catalog_errors.h"
#include "driver/gateway/device.h"
#include "driver/gateway/device_guard.h"
#include "driver/gateway/file_download.h"
#include "driver/gateway/gateway_hosts.h"

namespace halcyra {
namespace {

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The platform's read-only attribute is the owner's write permission here.
void ClearReadOnly(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) throw MakeSystemError(errno);
  if (!S_ISREG(info.st_mode)) throw MakeSystemError(EINVAL);
  if ((info.st_mode & S_IWUSR) == 0 && ::chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR) != 0) {
    throw MakeSystemError(errno);
  }
}

}  // namespace

bool AccessAllowed(std::string_view accessString, int32_t n) {
  return n >= 1 && static_cast<size_t>(n) <= accessString.size() &&
         accessString[static_cast<size_t>(n) - 1] == '1';
}

bool TDevice::LoadProviders(bool AUpdate, IDownloadProgress* progress) {
  if (!CheckEnabled()) return false;
  return Guarded([&] {
    const std::string catalog = DataFile(kCatalogFileName);
    bool download = AUpdate || !FileExists(catalog);
    if (download && !DownloadCatalog(progress)) return false;
    // The catalog is about to be replaced: the current provider would point into the old one.
    FCurrentProvider = nullptr;
    FServiceProviders.LoadFromFile(catalog);
    FProvidersGroups.LoadFromFile(DataFile(kGroupFileName));
    if (download && !FilterProviders()) {
      ::unlink(catalog.c_str());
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
    for (size_t i = FServiceProviders.Count(); i-- > 0;) {
      const TServiceProvider& provider = FServiceProviders[i];
      bool allowed = AccessAllowed(access, provider.FCid);
      for (int32_t number : provider.FTTList) allowed = allowed || AccessAllowed(access, number);
      if (!allowed) FServiceProviders.Delete(i);
    }
    FServiceProviders.SaveToFile(DataFile(kCatalogFileName));
    return true;
  });
}

}  // namespace halcyra
