/*
 * Supplies the device tests with objects whose behaviour is set through plain fields and whose
 * actions can be read back as text. TestDevice adds each hook's name to a journal it shares with
 * the fixture, and RecordingWindowSystem keeps a journal of its own for window operations.
 * DeviceFixture installs that window system before it creates the device and removes it after the
 * device is gone. Its helpers make calls the way a host does and leave the full outcome in last,
 * where the next helper call overwrites it.
 */
#pragma once
// A device with hooks that record their calls and answer configured codes, a recording window
// system, and a fixture holding both with a test equipment manager in a temporary data folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/device/base_device.h"
#include "driver/device/headless_window_system.h"
#include "tests/device/test_equipment_manager.h"
#include "tests/host/host_fixture.h"

namespace halcyra::test {

using Journal = std::shared_ptr<std::vector<std::string>>;

struct TestDeviceConfig {
  // Skips the base class's settings but not the secret one, so both flags together leave the
  // secret setting as the one added here.
  bool noSettings = false;
  bool settingsDlgExist = false;
  bool secretSetting = false;  // adds kSecretSettingID, a text setting marked secret
};

inline constexpr const char* kSecretSettingID = "Passphrase";

class TestDevice : public TBaseDevice {
 public:
  // The creation hooks can reach the overrides below only after the constructor has finished, so
  // journal_ and config_ are ready when the hooks use them. The answer fields can be set only
  // later, which is enough for hooks run by host calls.
  explicit TestDevice(Journal journal, TestDeviceConfig config = {}) : journal_(std::move(journal)), config_(config) {}

  // Answers of the hooks.
  int32_t initCode = 0, openCode = 0, enableCode = 0, disableCode = 0;
  std::string hookText;  // description the failing hooks give
  bool showSettingsAnswer = false;
  // Makes DoDisable throw before it writes to the journal.
  bool throwOnDisable = false;
  std::vector<uint32_t> messages;

  void CreateDevice() override { Note("CreateDevice"); }
  void FreeDevice() override { Note("FreeDevice"); }
  void FillDeviceInfo() override {
    Note("FillDeviceInfo");
    MutableDeviceInfo().IsSettingsDlgExist = config_.settingsDlgExist;
    // The last part of the model folder is taken from here, as in "/opt/models/model-1/".
    MutableDeviceInfo().ModelID = "model-1";
  }
  void RegisterMethods() override {
    Note("RegisterMethods");
    TBaseDevice::RegisterMethods();
  }
  void RegisterSettings() override {
    Note("RegisterSettings");
    if (!config_.noSettings) TBaseDevice::RegisterSettings();
    if (config_.secretSetting) {
      AddSetting(kSecretSettingID, dtString, automation::Variant(""), false, "Пароль", "Пароль ключа");
      // Comes after AddSetting because it refers to the setting by its identifier.
      MarkSecretSetting(kSecretSettingID);
    }
  }
  void SettingsChanged() override { Note("SettingsChanged"); }
  int32_t DoInit(std::string& d) override { return Answer("DoInit", initCode, d); }
  int32_t DoOpen(std::string& d) override { return Answer("DoOpen", openCode, d); }
  void DoClose() override { Note("DoClose"); }
  void AfterClose() override { Note("AfterClose"); }
  int32_t DoEnable(std::string& d) override { return Answer("DoEnable", enableCode, d); }
  int32_t DoDisable(std::string& d) override {
    if (throwOnDisable) throw std::runtime_error("switch-off failed");
    return Answer("DoDisable", disableCode, d);
  }
  bool ShowSettings() override {
    Note("ShowSettings");
    return showSettingsAnswer;
  }
  void WndProc(TMessage& message) override {
    messages.push_back(message.Msg);
    // A sender's message starts with Result 0, so 42 shows that this window handled it.
    message.Result = 42;
  }

  using TBaseDevice::AdditionalActions;
  using TBaseDevice::MutableDeviceInfo;

 private:
  void Note(const std::string& hook) { journal_->push_back(hook); }
  // On success the description is left untouched. On failure an empty hookText is passed on as it
  // is, and the device then falls back to the text of the code.
  int32_t Answer(const std::string& hook, int32_t code, std::string& description) {
    Note(hook);
    if (code != 0) description = hookText;
    return code;
  }

  Journal journal_;
  TestDeviceConfig config_;
};

// Records the window operations; message windows work as in the headless system.
class RecordingWindowSystem : public THeadlessWindowSystem {
 public:
  TWindowHandle foreground = 0;
  std::vector<std::string> journal;

  TWindowHandle ForegroundWindow() override { return foreground; }
  // Only recorded: the test's window numbers stand for no real windows.
  void EnableWindow(TWindowHandle window, bool enable) override {
    journal.push_back((enable ? "enable " : "disable ") + std::to_string(window));
  }
  void SetForegroundWindow(TWindowHandle window) override {
    journal.push_back("foreground " + std::to_string(window));
    // Kept current so that later questions about the foreground window see the change, which
    // nested focus restores depend on.
    foreground = window;
  }
  void SendMessage(TWindowHandle window, TMessage& message) override {
    journal.push_back("message " + std::to_string(window) + " " + std::to_string(message.Msg));
    // Passed on after recording, so a message to a device's hidden window still arrives in its
    // WndProc.
    THeadlessWindowSystem::SendMessage(window, message);
  }
};

class ScopedWindowSystem {
 public:
  // InstallWindowSystem hands back the system it replaces, which is kept here and put back by the
  // destructor. A copy would put it back a second time, so copying is ruled out.
  explicit ScopedWindowSystem(std::shared_ptr<IWindowSystem> system) : old_(InstallWindowSystem(std::move(system))) {}
  ~ScopedWindowSystem() { InstallWindowSystem(old_); }
  ScopedWindowSystem(const ScopedWindowSystem&) = delete;
  ScopedWindowSystem& operator=(const ScopedWindowSystem&) = delete;

 private:
  std::shared_ptr<IWindowSystem> old_;
};

class DeviceFixture : public DataFolderTest {
 protected:
  automation::ComPtr<TestDevice> MakeDevice(TestDeviceConfig config = {}) {
    return automation::CreateObject<TestDevice>(journal, config);
  }

  // "Init" with the test manager; the description the device wrote back.
  std::string Init(const automation::Variant& managerArgument) {
    std::string description;
    last = Call(*device, "Init", {managerArgument, automation::Variant::ByRef(description)});
    return description;
  }
  bool InitWithManager() {
    Init(automation::Variant(automation::DispatchPtr(manager)));
    // The result is looked at only when the call itself succeeded.
    return last.hr == automation::S_OK && last.result.ToBool();
  }
  std::string Open(const automation::Variant& deviceID) {
    std::string description;
    last = Call(*device, "Open", {deviceID, automation::Variant::ByRef(description)});
    return description;
  }
  // A public call with OutData by reference; returns OutData.
  automation::Variant Public(const char* name, const automation::Variant& inData = {}) {
    automation::Variant out;
    last = Call(*device, name, {inData, automation::Variant::ByRef(out), 0});
    return out;
  }

  // The order of these members matters. MakeDevice runs as the initializer of device and needs the
  // journal, and the device takes its hidden window from the installed window system. Destruction
  // runs the other way round, so the device is released while manager, window system and journal
  // still exist.
  Journal journal = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<RecordingWindowSystem> windows = std::make_shared<RecordingWindowSystem>();
  ScopedWindowSystem windowSystem{windows};
  automation::ComPtr<TestEquipmentManager> manager = automation::CreateObject<TestEquipmentManager>();
  automation::ComPtr<TestDevice> device = MakeDevice();
  CallOutcome last;
};

}  // namespace halcyra::test
