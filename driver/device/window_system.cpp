#include "driver/device/window_system.h"

#include <mutex>
#include <utility>

#include "driver/device/headless_window_system.h"

namespace halcyra {
namespace {

// Driver objects may live on several host threads; the installed system is shared by all.
struct Installed {
  std::mutex mutex;
  std::shared_ptr<IWindowSystem> system = std::make_shared<THeadlessWindowSystem>();
};

Installed& Current() {
  static Installed installed;
  return installed;
}

}  // namespace

std::shared_ptr<IWindowSystem> CurrentWindowSystem() {
  Installed& current = Current();
  const std::lock_guard lock(current.mutex);
  return current.system;
}

std::shared_ptr<IWindowSystem> InstallWindowSystem(std::shared_ptr<IWindowSystem> System) {
  if (!System) System = std::make_shared<THeadlessWindowSystem>();
  Installed& current = Current();
  const std::lock_guard lock(current.mutex);
  return std::exchange(current.system, std::move(System));
}

}  // namespace halcyra
