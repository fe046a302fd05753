#pragma once
// The sequences both front ends run over a device's settings pages, without any widget: saving
// the pages, trying the device with their values, and initialising the terminal with a page's
// values. The windows add only what they show meanwhile (cursor, bar, buttons) and the boxes.
#include <cstdint>
#include <functional>
#include <string>

namespace halcyra {
class TBaseDevice;
class TDriver;
class IDownloadProgress;
}  // namespace halcyra

namespace halcyra::ui {

// One page saved once it agreed (its OnSaveSettings with the permission, then the one without);
// false when it refused.
template <class Page>
bool SavePage(Page& APage) {
  bool allow = true;
  APage.OnSaveSettings(allow);
  if (!allow) return false;
  APage.OnSaveSettings();
  return true;
}

// Each page of `Pages` (pointers to pages) saved in order; false at the first that refuses, the
// later ones left unsaved.
template <class Pages>
bool SavePages(const Pages& List) {
  for (const auto& page : List) {
    if (!SavePage(*page)) return false;
  }
  return true;
}

// A page's trial: every setting backed up, the page saved when it agrees (`SavePage`) and the
// device enabled; 1020 when the page refuses.
int32_t EnableDeviceWithPage(TBaseDevice& Device, const std::function<bool()>& SavePage,
                             std::string& ResultDescription);

// The device test: the settings backed up, the pages saved (`SavePages`), the device enabled and
// its own test run; afterwards, also on an exception, the device disabled and the backup put
// back. True when the test passed; otherwise `Text` says what failed.
bool TestDeviceWithPages(TBaseDevice& Device, const std::function<bool()>& SavePages, std::string& Text);

// How the initialisation of the terminal ended: the text of the box that says so.
struct TTerminalInitialisation {
  bool Ok = false;
  std::string Message;
};

// The terminal initialised with a page's values: `EnableDevice` (the page's trial), the catalog
// downloaded anew with `Progress`, whose messages are handled while every transfer waits, and
// always `DisableDevice` afterwards (the settings of before put back). Every failure, an
// exception included, becomes the message.
TTerminalInitialisation InitialiseTerminal(TDriver& Driver, IDownloadProgress& Progress,
                                           const std::function<int32_t(std::string&)>& EnableDevice,
                                           const std::function<void()>& DisableDevice);

}  // namespace halcyra::ui
