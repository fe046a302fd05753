/*
 * Drives a device through its life as a host would, from creation over "Init", "Open", switching
 * on and off and "Close" to the release of the last reference. Calls go through the fixture's
 * helpers, which leave the outcome in last, while the device's hooks add their names to the shared
 * journal. The tests compare both with the device's state and with the calls the test manager
 * received. Where a test looks at the hooks of one call, it clears the journal first, because
 * creation has already filled it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/device/device_fixture.h"

namespace halcyra::test {
namespace {

using namespace automation;

using LifecycleTest = DeviceFixture;

// The fixture has created the device and called nothing on it yet, so the journal holds the
// creation hooks alone.
TEST_F(LifecycleTest, CreationRunsTheHooksInOrderAndRegistersTenMethods) {
  EXPECT_EQ(*journal,
            (std::vector<std::string>{"CreateDevice", "FillDeviceInfo", "RegisterMethods", "RegisterSettings"}));
  const char* names[] = {"Init",   "Open",    "Close",       "ShowSettingsDlg", "GetDeviceInfo",
                         "Enable", "Disable", "GetSettings", "SetSettings",     "CheckHealth"};
  ASSERT_EQ(device->Methods().size(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) {
    // A method's dispatch id is its position in registration order, so inserting or reordering
    // registrations changes the ids of the methods behind them.
    EXPECT_EQ(IdOf(*device, names[i]), static_cast<DISPID>(i)) << names[i];
    // "Init", "Open" and "Close" take positions 0 to 2 and are not public; the public ones start
    // at 3 with "ShowSettingsDlg".
    EXPECT_EQ(device->Methods()[i].IsPublic, i >= 3) << names[i];
    EXPECT_FALSE(device->Methods()[i].IsSpecific) << names[i];
  }
  EXPECT_EQ(device->DeviceState(), dsCreated);
  EXPECT_NE(device->DeviceHandle(), 0u);
  EXPECT_TRUE(device->DebugLogEnabled());
}

TEST_F(LifecycleTest, DebugLogHeaderIsWrittenOncePerObject) {
  Public("GetDeviceInfo");
  const auto lines = LogLines();
  // The tag separates the time and other leading parts of a log line, which vary between runs,
  // from the text that can be compared.
  const std::string tag = " Inst.: " + device->InstanceID() + "\t";
  std::vector<std::string> header;
  for (const auto& line : lines) {
    const auto at = line.find(tag);
    ASSERT_NE(at, std::string::npos) << line;
    header.push_back(line.substr(at + tag.size()));
  }
  // Stops here when lines are lacking, since the checks below index the first three.
  ASSERT_GE(header.size(), 3u);
  EXPECT_EQ(header[0], std::string(40, ' '));
  EXPECT_EQ(header[1], "============Begin debug log=============");
  EXPECT_EQ(header[2], "driver ver.: \t3.5.9");  // the test's version record is 3.5.7.9
  EXPECT_EQ(std::ranges::count(header, "============Begin debug log============="), 1);
}

// DoDisable runs on release although the device was never switched on, so a driver's switch-off
// hook has to cope with a device that is already off.
TEST_F(LifecycleTest, ReleaseSwitchesOffThenFreesEvenWhenNeverEnabled) {
  auto journalOfDevice = journal;
  journal->clear();
  device.reset();
  EXPECT_EQ(*journalOfDevice, (std::vector<std::string>{"DoDisable", "FreeDevice"}));
}

// The hook throws before it notes its name, which is why DoDisable is absent from the journal; the
// exception must neither escape the release nor keep FreeDevice from running.
TEST_F(LifecycleTest, ReleaseSurvivesAFailingSwitchOff) {
  device->throwOnDisable = true;
  journal->clear();
  device.reset();
  EXPECT_EQ(*journal, (std::vector<std::string>{"FreeDevice"}));
}

TEST_F(LifecycleTest, HiddenWindowDeliversToWndProcUntilRelease) {
  // Taken while the device exists, because the handle is still needed after the release to show
  // that it no longer leads anywhere.
  const TWindowHandle handle = device->DeviceHandle();
  TMessage message{.Msg = 0x0400};
  windows->SendMessage(handle, message);
  EXPECT_EQ(device->messages, std::vector<uint32_t>{0x0400});
  EXPECT_EQ(message.Result, 42);
  device.reset();
  TMessage late{.Msg = 0x0401};
  windows->SendMessage(handle, late);  // the window is gone: nobody answers
  EXPECT_EQ(late.Result, 0);
}

TEST_F(LifecycleTest, GetDeviceInfoAnswersFifteenElements) {
  const Variant out = Public("GetDeviceInfo");
  ASSERT_EQ(last.result, Variant(true));
  ASSERT_TRUE(out.IsArray());
  const SafeArray& info = out.AsArray();
  ASSERT_EQ(info.Count(1), 15u);
  EXPECT_EQ(info[0], Variant("Unknown"));
  EXPECT_EQ(info[1], Variant("model-1"));
  EXPECT_EQ(info[3], Variant(int32_t{3}));
  EXPECT_EQ(info[4], Variant(int32_t{5}));
  EXPECT_EQ(info[5], Variant(int32_t{9}));
  EXPECT_EQ(info[7], Variant(int32_t{1}));
  EXPECT_EQ(info[8].vt(), VT_BOOL);
  EXPECT_EQ(info[8], Variant(false));
  for (int32_t i : {10, 11, 12, 13, 14}) EXPECT_FALSE(info[i].ToText().empty()) << "developer field " << i;
}

TEST_F(LifecycleTest, InitAcceptsOnlyAnAutomationObject) {
  struct Case {
    const char* what;
    Variant argument;
    bool ok;
  };
  const Case cases[] = {
      {"empty", Variant(), false},
      {"text", Variant("manager"), false},
      {"number", Variant(int32_t{5}), false},
      {"null object", Variant(DispatchPtr()), false},
      {"object", Variant(DispatchPtr(manager)), true},
      {"bare object pointer", manager.get(), true},
  };
  for (const auto& c : cases) {
    // Each case gets its own device, so a state or manager left by one case cannot affect the
    // next. The swap is needed because the Init helper calls the fixture's device; the previous
    // one is released when fresh goes out of scope.
    auto fresh = MakeDevice();
    std::swap(device, fresh);
    const std::string description = Init(c.argument);
    // A wrong argument is not an automation error: the call itself succeeds, its result is false
    // and the reason stands in the description.
    EXPECT_EQ(last.hr, S_OK) << c.what;
    EXPECT_EQ(last.result, Variant(c.ok)) << c.what;
    EXPECT_EQ(description, c.ok ? "Нет ошибок" : "Ошибка входных параметров команды") << c.what;
    EXPECT_EQ(device->DeviceState(), c.ok ? dsInited : dsCreated) << c.what;
    EXPECT_EQ(device->EqManager().IsObject(), c.ok) << c.what;
  }
}

TEST_F(LifecycleTest, InitAsksForModelsFolderAndLanguage) {
  manager->SetAppProperty("ModelsFolder", "/opt/models");
  manager->SetAppProperty("Language", "ru");
  ASSERT_TRUE(InitWithManager());
  // The folder is the host's answer, a separator, the ModelID set by the test device and a closing
  // separator.
  EXPECT_EQ(device->ModelFolder(), "/opt/models/model-1/");
  EXPECT_EQ(device->Language(), "ru");
  const auto asked = manager->CallsOf("GetAppProperty");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].args[1].value, Variant("ModelsFolder"));
  EXPECT_EQ(asked[1].args[1].value, Variant("Language"));
  EXPECT_EQ(asked[0].args[0].value, Variant(""));  // no device identifier before "Open"
}

// An unknown property reads as empty text, and the model part is still appended: "" gives
// "/model-1/". The device folder behaves differently and stays empty in that case.
TEST_F(LifecycleTest, InitWithoutModelsFolderKeepsALoneSeparator) {
  ASSERT_TRUE(InitWithManager());
  EXPECT_EQ(device->ModelFolder(), "/model-1/");
  EXPECT_EQ(device->Language(), "");
}

// The text given by the hook wins; when it is empty the description of the code is used, and a
// code without one, such as 5000, gives the general text. One device serves all three cases
// because a failed "Init" leaves it in dsCreated.
TEST_F(LifecycleTest, FailingDoInitReportsItsCodeAndKeepsTheState) {
  struct Case {
    int32_t code;
    std::string text;
    std::string description;
  };
  const Case cases[] = {{1020, "", "Неверные параметры устройства"},
                        {1020, "порт занят", "порт занят"},
                        {5000, "", "Неизвестная ошибка"}};
  for (const auto& c : cases) {
    device->initCode = c.code;
    device->hookText = c.text;
    EXPECT_EQ(Init(Variant(DispatchPtr(manager))), c.description);
    EXPECT_EQ(last.result, Variant(false));
    EXPECT_EQ(device->DeviceState(), dsCreated);
    // The host is asked for its properties only after DoInit has succeeded.
    EXPECT_TRUE(manager->CallsOf("GetAppProperty").empty());
  }
}

TEST_F(LifecycleTest, OpenTakesATextIdentifierAndComputesTheDeviceFolder) {
  manager->SetAppProperty("DevicesFolder", "/srv/devices");
  ASSERT_TRUE(InitWithManager());
  EXPECT_EQ(Open(Variant("dev-7")), "Нет ошибок");
  EXPECT_EQ(last.result, Variant(true));
  EXPECT_EQ(device->DeviceID(), "dev-7");
  EXPECT_EQ(device->DeviceFolder(), "/srv/devices/dev-7/");
  EXPECT_EQ(device->DeviceState(), dsInited);  // "Open" leaves the state alone

  // A number is refused even though it could be turned into text, and the refusal also clears the
  // identifier "dev-7" left by the earlier call.
  EXPECT_EQ(Open(Variant(int32_t{7})), "Ошибка входных параметров команды");
  EXPECT_EQ(last.result, Variant(false));
  EXPECT_EQ(device->DeviceID(), "");
}

TEST_F(LifecycleTest, DeviceFolderIsEmptyWithoutTheHostsFolder) {
  ASSERT_TRUE(InitWithManager());
  Open(Variant("dev-7"));
  EXPECT_EQ(device->DeviceFolder(), "");
}

TEST_F(LifecycleTest, FailingDoOpenReportsItsText) {
  ASSERT_TRUE(InitWithManager());
  device->openCode = 1013;
  EXPECT_EQ(Open(Variant("dev-7")), "Устройство не найдено");
  EXPECT_EQ(last.result, Variant(false));
}

// A missing manager is raised as an automation exception, with the text in the error record,
// unlike a wrong argument, which gives result false.
TEST_F(LifecycleTest, OpenWithoutManagerRaisesToTheHost) {
  Open(Variant("dev-7"));
  EXPECT_EQ(last.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(last.error.bstrDescription, "Менеджер оборудования недоступен");

  ASSERT_TRUE(InitWithManager());
  last = Call(*device, "Close", {});
  EXPECT_EQ(last.result, Variant(true));
  EXPECT_TRUE(device->EqManager().IsEmpty());
  // "Close" drops the manager but keeps the state, so dsInited alone does not prove that a manager
  // is present; the second "Open" fails for that reason.
  EXPECT_EQ(device->DeviceState(), dsInited);
  Open(Variant("dev-7"));
  EXPECT_EQ(last.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(last.error.bstrDescription, "Менеджер оборудования недоступен");
}

TEST_F(LifecycleTest, CloseRunsItsHooksAroundForgettingTheHost) {
  ASSERT_TRUE(InitWithManager());
  Open(Variant("dev-7"));
  journal->clear();
  Call(*device, "Close", {});
  EXPECT_EQ(*journal, (std::vector<std::string>{"DoClose", "AfterClose"}));
  EXPECT_EQ(device->DeviceID(), "");
}

// The host's own errors inside a callback end the host call as an automation exception.
TEST_F(LifecycleTest, HostErrorInsideACallbackReachesTheHost) {
  // DoInit succeeds here, so the failure comes from the first property "Init" asks the host for.
  manager->SetFailure("GetAppProperty", "host is busy");
  Init(Variant(DispatchPtr(manager)));
  EXPECT_EQ(last.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(last.error.bstrDescription, "host is busy");
}

// A host may drop its last reference to the object from inside a callback of a call on it; the
// object stays whole until that call has answered, and goes right after.
TEST_F(LifecycleTest, HostDroppingItsLastReferenceInsideInitFreesTheObjectAfterTheCall) {
  bool freedWhileInUse = false;
  manager->SetAppProperty("Language", "ru");
  manager->OnCall = [&](const RecordedCall& call) {
    if (call.name != "GetAppProperty") return;
    // Keeps a true value across both property callbacks. The journal can be read at any time
    // because the fixture shares its ownership with the device.
    freedWhileInUse = freedWhileInUse || std::ranges::count(*journal, "FreeDevice") > 0;
    // The second callback finds the pointer already empty, and resetting it again does nothing.
    device.reset();  // the host's only reference
  };
  // The fixture's pointer becomes empty during the call, so the object is reached through a
  // reference taken beforehand.
  TestDevice& object = *device;
  std::string description;
  const CallOutcome outcome = Call(object, "Init", {Variant(DispatchPtr(manager)), Variant::ByRef(description)});
  EXPECT_FALSE(freedWhileInUse);
  EXPECT_EQ(outcome.hr, S_OK);
  EXPECT_EQ(outcome.result, Variant(true));
  EXPECT_EQ(description, "Нет ошибок");
  EXPECT_EQ(manager->CallsOf("GetAppProperty").size(), 2u);  // "ModelsFolder", then "Language"
  ASSERT_FALSE(journal->empty());
  EXPECT_EQ(journal->back(), "FreeDevice");
  const auto lines = LogLines();
  ASSERT_FALSE(lines.empty());
  // The closing line of the call comes last in the log, so the call was able to finish its own
  // logging after the host let go.
  EXPECT_NE(lines.back().find("\t< Init: \tResult=True"), std::string::npos) << lines.back();
}

// The steps run in sequence on one device, and each starts from the state the one before it left.
// A failed "Enable" stays in dsInited, and "CheckHealth" ends in the state it began with, whether
// that was on or off.
TEST_F(LifecycleTest, StateMachine) {
  struct Step {
    const char* method;  // host method, or "" for the Enabled property
    bool enabledProperty;
    int32_t enableCode;
    bool result;
    TDeviceState state;
  };
  const Step steps[] = {
      {"Enable", false, 0, true, dsEnabled},    {"Disable", false, 0, true, dsInited},
      {"Enable", false, 1007, false, dsInited}, {"CheckHealth", false, 0, true, dsInited},
      {"Enable", false, 0, true, dsEnabled},    {"CheckHealth", false, 0, true, dsEnabled},
      {"Disable", false, 0, true, dsInited},    {"CheckHealth", false, 1007, false, dsInited},
      {"", true, 0, true, dsEnabled},           {"", false, 0, true, dsInited},
  };
  ASSERT_TRUE(InitWithManager());
  for (const auto& step : steps) {
    // Set before every step because DoEnable answers with it; "CheckHealth" on a switched-off
    // device also goes through DoEnable, which is how 1007 makes it fail.
    device->enableCode = step.enableCode;
    if (*step.method) {
      Public(step.method);
      EXPECT_EQ(last.result, Variant(step.result)) << step.method;
    } else {
      // The property gives no result to compare, so the step is judged by the state alone.
      device->SetEnabled(step.enabledProperty);
    }
    EXPECT_EQ(device->DeviceState(), step.state) << step.method;
    EXPECT_EQ(device->Enabled(), step.state == dsEnabled);
  }
}

// The output is a pair of code and text, and the text follows the same rule as in "Init": the
// hook's own if it gave one, otherwise that of the code. Neither call needs "Init" first.
TEST_F(LifecycleTest, FailedSwitchOnGivesTheDriversTextOrTheCodesText) {
  device->enableCode = 1007;
  EXPECT_EQ(Public("Enable"), Variant::Array({int32_t{1007}, "Устройство не отвечает"}));
  device->hookText = "нет связи";
  EXPECT_EQ(Public("Enable"), Variant::Array({int32_t{1007}, "нет связи"}));
  EXPECT_EQ(device->DeviceState(), dsCreated);
  device->disableCode = 1009;
  // The device is still off, and yet DoDisable runs and its failure is reported.
  EXPECT_EQ(Public("Disable"), Variant::Array({int32_t{1009}, "нет связи"}));
}

// On a switched-off device the check is a trial switch-on followed by a switch-off. Success leaves
// the output empty.
TEST_F(LifecycleTest, CheckHealthOfADeviceThatWasOffSwitchesItOffAgain) {
  journal->clear();
  EXPECT_TRUE(Public("CheckHealth").IsEmpty());
  EXPECT_EQ(last.result, Variant(true));
  EXPECT_EQ(*journal, (std::vector<std::string>{"DoEnable", "DoDisable"}));

  journal->clear();
  device->enableCode = 1007;
  device->hookText = "своё описание";
  // The description is always the one of the code.
  EXPECT_EQ(Public("CheckHealth"), Variant::Array({int32_t{1007}, "Устройство не отвечает"}));
  // DoDisable follows a failed switch-on as well, so a driver can clean up there what a
  // half-finished DoEnable left behind.
  EXPECT_EQ(*journal, (std::vector<std::string>{"DoEnable", "DoDisable"}));
  EXPECT_FALSE(device->Enabled());
}

// A driver whose text for a code lives in state its switch-off clears.
class LastErrorDevice : public TestDevice {
 public:
  using TestDevice::TestDevice;
  // Stores the text before the base hook answers with enableCode, so it is in place when the
  // caller asks for the description.
  int32_t DoEnable(std::string& d) override {
    lastError = "шлюз не ответил";
    return TestDevice::DoEnable(d);
  }
  int32_t DoDisable(std::string& d) override {
    lastError.clear();
    return TestDevice::DoDisable(d);
  }
  // The stored text is given for code 1001 only while it exists; afterwards the base class
  // answers.
  std::string GetDriverResultDescription(int32_t code) override {
    return code == 1001 && !lastError.empty() ? lastError : TestDevice::GetDriverResultDescription(code);
  }
  std::string lastError;
};

// Guards the order inside "CheckHealth": DoEnable stores the text and returns 1001, the
// description is read, and then DoDisable clears it. With the last two steps swapped, the output
// would carry the base class's text for 1001.
TEST_F(LifecycleTest, CheckHealthTakesTheDescriptionBeforeSwitchingOff) {
  auto stateful = CreateObject<LastErrorDevice>(journal);
  stateful->enableCode = 1001;
  Variant out;
  // Called directly because the Public helper works on the fixture's own device.
  const auto outcome = Call(*stateful, "CheckHealth", {Variant(), Variant::ByRef(out), 0});
  EXPECT_EQ(outcome.result, Variant(false));
  EXPECT_EQ(out, Variant::Array({int32_t{1001}, "шлюз не ответил"}));
  EXPECT_TRUE(stateful->lastError.empty());  // switched off afterwards all the same
  EXPECT_FALSE(stateful->Enabled());
}

// A device that is already on passes the check without a hook being called, so a running device is
// not interrupted.
TEST_F(LifecycleTest, CheckHealthOfAnEnabledDeviceTouchesNothing) {
  Public("Enable");
  journal->clear();
  Public("CheckHealth");
  EXPECT_EQ(last.result, Variant(true));
  EXPECT_TRUE(journal->empty());
}

}  // namespace
}  // namespace halcyra::test
