#include "driver/gateway_driver/information_box.h"

#include <mutex>
#include <utility>

namespace halcyra {

namespace {

std::mutex& ShowerLock() {
  static std::mutex lock;
  return lock;
}

TInformationBoxShower& Shower() {
  static TInformationBoxShower shower;
  return shower;
}

}  // namespace

void ShowInformationBox(const std::string& Text) {
  TInformationBoxShower shower;
  {
    std::lock_guard guard(ShowerLock());
    shower = Shower();
  }
  if (!shower) return;
  try {
    shower(Text);
  } catch (...) {
    // A box that cannot be shown changes nothing for the caller.
  }
}

TInformationBoxShower InstallInformationBoxShower(TInformationBoxShower Shower_) {
  std::lock_guard guard(ShowerLock());
  return std::exchange(Shower(), std::move(Shower_));
}

}  // namespace halcyra
