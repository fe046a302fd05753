/*
 * Checks the calls a device makes back to its host: which arguments arrive, how answers are
 * converted, what is logged and what happens without a manager. The device is initialised and
 * opened first, since the callbacks go through the stored manager and carry the identifier given
 * to "Open". The test manager records the calls and can be told what to answer, and DeviceLines
 * reads the same events from the debug log.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/device/device_fixture.h"

namespace halcyra::test {
namespace {

using namespace automation;

class HostCallbacksTest : public DeviceFixture {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
    // manager being present.
    ASSERT_TRUE(InitWithManager());
    Open(Variant("dev-1"));
    // "Init" and "Open" have already asked the host for properties; clearing those calls lets the
    // tests count only their own.
    manager->ClearCalls();
  }

  // Caption and text of the device's debug lines, in order.
  std::vector<std::string> DeviceLines() const {
    std::vector<std::string> lines;
    const std::string tag = " Inst.: " + device->InstanceID() + "\t";
    for (const auto& line : LogLines()) {
      const auto at = line.find(tag);
      // Lines without this device's tag are skipped, not treated as an error.
      if (at != std::string::npos) lines.push_back(line.substr(at + tag.size()));
    }
    return lines;
  }
};

// Holds the kind as it was passed, including the reference flag, and apart from it the value the
// reference leads to.
struct Argument {
  VARTYPE vt;
  Variant value;
};

struct CallbackCase {
  const char* method;
  // Wraps callbacks with different parameter lists in one signature, so a single loop can run
  // them.
  std::function<void(TBaseDevice&)> call;
  std::vector<Argument> args;
};

// Adds the reference flag to a kind: VT_I4 is 3 and VT_BYREF is 0x4000, giving 0x4003. The cast is
// needed because | yields an int.
constexpr VARTYPE ByRef(VARTYPE vt) { return static_cast<VARTYPE>(vt | VT_BYREF); }

TEST_F(HostCallbacksTest, EveryCallPassesItsArgumentsWithTheirKindsAndReferences) {
  // The identifier "dev-1" comes first in every row. Numbers travel by reference and most texts by
  // value; GetAppProperty passes all three by reference, the last one being the empty text that
  // receives the answer.
  const CallbackCase cases[] = {
      {"GetAppProperty",
       [](TBaseDevice& d) { d.GetAppProperty("Language"); },
       {{ByRef(VT_BSTR), "dev-1"}, {ByRef(VT_BSTR), "Language"}, {ByRef(VT_BSTR), ""}}},
      {"DataEvent",
       [](TBaseDevice& d) { d.DataEvent("Scan", "123", Variant(int32_t{5})); },
       {{VT_BSTR, "dev-1"}, {VT_BSTR, "Scan"}, {VT_BSTR, "123"}, {ByRef(VT_VARIANT), int32_t{5}}}},
      {"ErrorEvent",
       [](TBaseDevice& d) { d.ErrorEvent("Jam", "бумага", Variant()); },
       {{VT_BSTR, "dev-1"}, {VT_BSTR, "Jam"}, {VT_BSTR, "бумага"}, {ByRef(VT_VARIANT), Variant()}}},
      {"TaskState",
       [](TBaseDevice& d) { d.TaskState(50, "half"); },
       {{VT_BSTR, "dev-1"}, {ByRef(VT_I4), int32_t{50}}, {VT_BSTR, "half"}}},
      {"InputDataDlg",
       [](TBaseDevice& d) { d.InputDataDlg("C", "D", "E", "M", true, 30); },
       {{VT_BSTR, "dev-1"},
        {VT_BSTR, "C"},
        {VT_BSTR, "D"},
        {VT_BSTR, "E"},
        {VT_BSTR, "M"},
        {VT_BOOL, true},
        {ByRef(VT_I4), int32_t{30}}}},
      {"MessageDlg",
       [](TBaseDevice& d) { d.ShowMessageDlg("text", 1, 2, 3); },
       {{VT_BSTR, "dev-1"},
        {VT_BSTR, "text"},
        {ByRef(VT_I4), int32_t{1}},
        {ByRef(VT_I4), int32_t{2}},
        {ByRef(VT_I4), int32_t{3}}}},
      {"WriteLog",
       [](TBaseDevice& d) { d.WriteLog("N", "T", 4); },
       {{VT_BSTR, "dev-1"}, {VT_BSTR, "N"}, {VT_BSTR, "T"}, {ByRef(VT_I4), int32_t{4}}}},
  };
  // Without the event log, WriteLog would not reach the host and its row would find no call.
  device->SetEventLogEnabled(true);
  for (const auto& c : cases) {
    manager->ClearCalls();
    c.call(*device);
    // Filtered by name because one callback can cause another: with the event log on, TaskState
    // also produces a WriteLog call.
    const auto calls = manager->CallsOf(c.method);
    ASSERT_EQ(calls.size(), 1u) << c.method;
    // The counts must agree before the loop below indexes both lists.
    ASSERT_EQ(calls[0].args.size(), c.args.size()) << c.method;
    for (size_t i = 0; i < c.args.size(); ++i) {
      EXPECT_EQ(calls[0].args[i].vt, c.args[i].vt) << c.method << " argument " << i;
      EXPECT_EQ(calls[0].args[i].value, c.args[i].value) << c.method << " argument " << i;
    }
  }
}

TEST_F(HostCallbacksTest, CallsRaiseWithoutAManager) {
  // "Close" makes the device drop its manager, which leaves the callbacks with nobody to call.
  Call(*device, "Close", {});
  const std::function<void(TBaseDevice&)> calls[] = {
      [](TBaseDevice& d) { d.GetAppProperty("Language"); },
      [](TBaseDevice& d) { d.DataEvent("E", "D"); },
      [](TBaseDevice& d) { d.ErrorEvent("E", "D", Variant()); },
      [](TBaseDevice& d) { d.TaskState(1, "D"); },
      [](TBaseDevice& d) { d.InputDataDlg("C", "D", "E", "M", false, 0); },
      [](TBaseDevice& d) { d.ShowMessageDlg("M", 0, 0, 0); },
  };
  for (const auto& call : calls) {
    try {
      call(*device);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Менеджер оборудования недоступен");
    }
  }
  // With the event log on, the false answer can come only from the missing manager and not from
  // the switch.
  device->SetEventLogEnabled(true);
  EXPECT_FALSE(device->WriteLog("N", "T", 1));  // no error, just false
  EXPECT_TRUE(manager->Calls().empty());
}

// The host may answer with another type than the driver returns: the number 1234 becomes text, and
// the text "6" becomes a number.
TEST_F(HostCallbacksTest, AnswersOfTheHostAreConverted) {
  manager->SetResult("DataEvent", false);
  manager->SetResult("InputDataDlg", int32_t{1234});
  manager->SetResult("MessageDlg", "6");
  EXPECT_FALSE(device->DataEvent("E", "D"));
  EXPECT_EQ(device->InputDataDlg("C", "D", "E", "M", false, 0), "1234");
  EXPECT_EQ(device->ShowMessageDlg("M", 0, 0, 0), 6);
}

TEST_F(HostCallbacksTest, OnlyTheApplicationPropertyIsReadBack) {
  // From here on the manager writes over the arguments it gets by reference. DataEvent passes its
  // extra data that way, so an unchanged extData shows that the caller's own value is out of the
  // host's reach.
  manager->SetOverwriteReferences(true);
  const Variant extData = "mine";
  EXPECT_TRUE(device->DataEvent("E", "D", extData));
  EXPECT_EQ(extData, Variant("mine"));
  manager->SetAppProperty("Language", "en");
  EXPECT_EQ(device->GetAppProperty("Language"), "en");
  EXPECT_EQ(device->GetAppProperty("Unknown"), "");
}

TEST_F(HostCallbacksTest, DataEventLineFollowsTheHostCall) {
  device->DataEvent("Scan", "123");
  device->DataEvent("Scan", "456", Variant::Array({int32_t{1}, "a"}));
  const auto lines = DeviceLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "<-DataEvent: \tEvent=Scan; Data: 123");
  // Extra data is added to the line only when there is some; the first event has none, and its
  // line ends after the data.
  EXPECT_EQ(lines.back(), "<-DataEvent: \tEvent=Scan; Data: 456; ExtData: [(1; 'a')]");
}

// The host's answer is both returned and written into the text, so the line can be composed only
// after the host has replied. The line reaches the debug log in either case and the host's log
// only when the event log is on.
TEST_F(HostCallbacksTest, TaskStateHandsItsOutcomeToWriteLog) {
  manager->SetResult("TaskState", false);
  EXPECT_FALSE(device->TaskState(50, "D"));
  EXPECT_EQ(DeviceLines().back(), "TaskState: \tPercent=50; Description=D; Result=False");
  EXPECT_TRUE(manager->CallsOf("WriteLog").empty());  // the event log is off

  device->SetEventLogEnabled(true);
  manager->SetResult("TaskState", true);
  device->TaskState(100, "done");
  const auto written = manager->CallsOf("WriteLog");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].args[1].value, Variant("TaskState"));
  EXPECT_EQ(written[0].args[2].value, Variant("Percent=100; Description=done; Result=True"));
  EXPECT_EQ(written[0].args[3].value, Variant(int32_t{1}));
}

TEST_F(HostCallbacksTest, WriteLogGoesToTheHostOnlyWithTheEventLogOn) {
  // With the event log off the answer is false without the host being asked, yet the debug line is
  // written.
  EXPECT_FALSE(device->WriteLog("Name", "off", 2));
  EXPECT_EQ(DeviceLines().back(), "Name: \toff");
  EXPECT_TRUE(manager->Calls().empty());

  device->SetEventLogEnabled(true);
  bool lineWasThere = false;
  // Reads the log from inside the host call, which proves that the debug line is written before
  // the host is called and remains even if that call fails.
  manager->OnCall = [&](const RecordedCall&) { lineWasThere = DeviceLines().back() == "Name: \ton"; };
  manager->SetResult("WriteLog", false);
  EXPECT_FALSE(device->WriteLog("Name", "on", 2));
  manager->SetResult("WriteLog", true);
  EXPECT_TRUE(device->WriteLog("Name", "on", 2));
  EXPECT_TRUE(lineWasThere);
}

TEST_F(HostCallbacksTest, HostMayReenterTheDriverDuringACallback) {
  // "Close" makes the device forget its manager while DataEvent is still waiting for that
  // manager's answer. The event must still return the answer it was given, and the manager must
  // stay forgotten afterwards. The manager object itself lives on through the fixture's reference.
  manager->OnCall = [&](const RecordedCall&) { Call(*device, "Close", {}); };
  EXPECT_TRUE(device->DataEvent("E", "D"));
  EXPECT_TRUE(device->EqManager().IsEmpty());
}

}  // namespace
}  // namespace halcyra::test
