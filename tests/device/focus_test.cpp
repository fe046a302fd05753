/*
 * Checks how a device gives the foreground to its own windows and returns it to the host.
 * StoreFocus pushes the foreground window on a stack and disables it, and RestoreFocus pops and
 * enables it again. ShowSettingsWindow puts that pair around a modal window obtained from an
 * installable factory, which the tests replace with one that only records.
 */
#include <gtest/gtest.h>

#include "driver/device/focus_stack.h"
#include "driver/device/settings_window.h"
#include "tests/device/device_fixture.h"

namespace halcyra::test {
namespace {

using namespace automation;

using FocusTest = DeviceFixture;

// Window 9 is in front at the time of the restore, so window 5 is enabled, brought forward and
// then sent message 7.
TEST_F(FocusTest, StoreDisablesAndRestoreReactivatesTheHostWindow) {
  windows->foreground = 5;
  device->StoreFocus();
  windows->foreground = 9;  // the driver's window came to the front
  device->RestoreFocus();
  EXPECT_EQ(windows->journal, (std::vector<std::string>{"disable 5", "enable 5", "foreground 5", "message 5 7"}));
  EXPECT_TRUE(device->FocusWindows().empty());
}

TEST_F(FocusTest, AWindowAlreadyInFrontIsOnlyReenabled) {
  windows->foreground = 5;
  device->StoreFocus();
  device->RestoreFocus();
  EXPECT_EQ(windows->journal, (std::vector<std::string>{"disable 5", "enable 5"}));
}

// The zero entry keeps stores and restores paired: without it, the restore would pop the entry of
// an outer window.
TEST_F(FocusTest, NoForegroundWindowStillTakesASlot) {
  device->RestoreFocus();  // empty stack: nothing
  device->StoreFocus();
  EXPECT_EQ(device->FocusWindows(), std::vector<TWindowHandle>{0});
  device->RestoreFocus();
  EXPECT_TRUE(device->FocusWindows().empty());
  EXPECT_TRUE(windows->journal.empty());
}

// The last window stored is restored first. Window 6 is still in front and only needs enabling;
// window 5 then finds 6 in front and is brought forward too.
TEST_F(FocusTest, NestedWindowsStack) {
  windows->foreground = 5;
  device->StoreFocus();
  windows->foreground = 6;
  device->StoreFocus();
  EXPECT_EQ(device->FocusWindows(), (std::vector<TWindowHandle>{5, 6}));
  device->RestoreFocus();
  device->RestoreFocus();
  EXPECT_EQ(windows->journal, (std::vector<std::string>{"disable 5", "disable 6", "enable 6", "enable 5",
                                                        "foreground 5", "message 5 7"}));
}

class FakeSettingsWindow : public ISettingsWindow {
 public:
  // The journal is held by reference and must outlive the window, whose destructor still writes to
  // it.
  FakeSettingsWindow(std::vector<std::string>& journal, bool answer, bool raise)
      : journal_(journal), answer_(answer), raise_(raise) {}
  ~FakeSettingsWindow() override { journal_.push_back("window freed"); }
  bool ShowModal() override {
    journal_.push_back("shown");
    if (raise_) throw std::runtime_error("window failed");
    return answer_;
  }

 private:
  std::vector<std::string>& journal_;
  bool answer_;
  bool raise_;
};

class ScopedSettingsWindowFactory {
 public:
  // Keeps the factory that was installed before and puts it back on destruction, so a replacement
  // does not leak into other tests.
  explicit ScopedSettingsWindowFactory(TSettingsWindowFactory factory)
      : old_(InstallSettingsWindowFactory(std::move(factory))) {}
  ~ScopedSettingsWindowFactory() { InstallSettingsWindowFactory(old_); }

 private:
  TSettingsWindowFactory old_;
};

class SettingsWindowTest : public FocusTest {
 protected:
  bool answer = true;
  bool raise = false;
  bool deviceTestOffered = false;
  size_t pages = 0;
  // The lambda reads answer and raise when a window is made, so a test can change them after the
  // fixture is built.
  ScopedSettingsWindowFactory factory{[this](TBaseDevice&, const TSettingsPageClasses& classes, bool deviceTest) {
    journal->push_back("window made");
    pages = classes.size();
    deviceTestOffered = deviceTest;
    return std::make_unique<FakeSettingsWindow>(*journal, answer, raise);
  }};
};

TEST_F(SettingsWindowTest, ShownModallyBetweenStoreAndRestoreFocus) {
  const TSettingsPageClass page;
  windows->foreground = 5;
  journal->clear();
  // The flag works in reverse: false leads to the device test being offered, true withholds it.
  EXPECT_TRUE(device->ShowSettingsWindow({&page}, false));
  // SettingsChanged is called after a positive answer and before the window is freed.
  EXPECT_EQ(*journal, (std::vector<std::string>{"window made", "shown", "SettingsChanged", "window freed"}));
  EXPECT_EQ(pages, 1u);
  EXPECT_TRUE(deviceTestOffered);
  EXPECT_EQ(windows->journal, (std::vector<std::string>{"disable 5", "enable 5"}));

  answer = false;
  EXPECT_FALSE(device->ShowSettingsWindow({}, true));
  EXPECT_FALSE(deviceTestOffered);
}

// The exception passes through to the caller, but the host's window must be enabled again first,
// or it would stay unusable.
TEST_F(SettingsWindowTest, FocusIsRestoredWhenTheWindowFails) {
  raise = true;
  windows->foreground = 5;
  EXPECT_THROW(device->ShowSettingsWindow({}, false), std::runtime_error);
  EXPECT_TRUE(device->FocusWindows().empty());
  EXPECT_EQ(windows->journal, (std::vector<std::string>{"disable 5", "enable 5"}));
}

TEST_F(FocusTest, WithoutASettingsUIThereIsNoWindow) {
  // A null factory stands for a program without a settings interface.
  ScopedSettingsWindowFactory none{nullptr};
  windows->foreground = 5;
  EXPECT_THROW(device->ShowSettingsWindow({}, false), std::exception);
  EXPECT_TRUE(device->FocusWindows().empty());
}

}  // namespace
}  // namespace halcyra::test
