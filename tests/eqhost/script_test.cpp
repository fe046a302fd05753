// eqhost's scripts run against the built driver module, created by ProgID through the
// automation runtime exactly as eqhost does; its equipment manager; and the program itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "platform/text/ansi_text.h"
#include "driver/gateway_driver/simple_crypt.h"
#include "platform/automation/activation.h"
#include "platform/automation/class_registry.h"
#include "platform/automation/late_call.h"
#include "tests/eqhost/shell_command.h"
#include "tests/support/temp_folder.h"
#include "tools/eqhost/script.h"

namespace eqhost {
namespace {

using namespace automation;
using halcyra::test::ScopedEnvironment;
using halcyra::test::TempFolder;

// Gives each test its own class registry, data root and eqhost home inside a temporary folder,
// with the driver module registered there. Run drives a script through a fresh driver object and
// returns the output as parsed lines.
class ScriptTest : public ::testing::Test {
 protected:
  ScriptTest()
      : registry_env_(kClassRegistryVariable, (temp_.path() / "classes.reg").string()),
        data_env_("HALCYRA_DATA_ROOT", (temp_.path() / "data").string()),
        home_env_("EQHOST_HOME", (temp_.path() / "home").string()) {
    config_.home = (temp_.path() / "home").string();
    // Must follow the setting of the registry variable, which the member initialisers have done by
    // now; otherwise the module would be registered outside the temporary folder.
    ServerModule(DRIVER_MODULE).RegisterServer();
  }

  // Runs a script on a new driver object; its output lines parsed.
  std::vector<Json> Run(const std::string& script, int* status = nullptr) {
    // Driver object, equipment manager and session are new on each call, so what one Run leaves
    // for the next within a test is only what was written to disk. The manager and the session are
    // given the same input stream.
    std::istringstream in(script);
    std::ostringstream out;
    auto manager = CreateObject<EquipmentManager>(config_, report_, in, EquipmentManager::DialogMode::Script);
    ScriptSession session(CreateObjectByName("oktalEq.Halcyrav41"), manager, SettingsStore(config_.SettingsFolder()),
                          out, 0);
    const int result = session.Run(in);
    if (status) *status = result;
    std::vector<Json> lines;
    std::istringstream text(out.str());
    // Each output line has to be a complete JSON document; Json::parse throws on anything else and
    // the test fails.
    for (std::string line; std::getline(text, line);) lines.push_back(Json::parse(line));
    return lines;
  }

  // Members are built in this order and destroyed in reverse. temp_ has to come first, since the
  // paths of the three variables are made from it, and it outlives them at the end.
  TempFolder temp_;
  ScopedEnvironment registry_env_;
  ScopedEnvironment data_env_;
  ScopedEnvironment home_env_;
  HostConfig config_;
  std::ostringstream report_;
};

TEST_F(ScriptTest, OneLinePerCallWithTheCallsOutcome) {
  int status = 0;
  // The script has thirteen lines but gives ten results: the comment, the blank line and the
  // accepted "@answer" print nothing. The spaces around the Open line do not matter. Calls made
  // before the device is enabled fail with code 70, and a failure does not stop the lines after
  // it.
  const auto lines =
      Run("# a comment, then a blank line\n"
          "\n"
          "Init\n"
          "  Open \"kassa-1\"  \n"
          "GetDeviceInfo\n"
          "GetTemplates [\"79001234567\"]\n"
          "AddTemplate [\"7900\", \"17\", \"Мама\", {\"2d\": [[\"ACCOUNT\"], [\"9001234567\"]]}]\n"
          "GetServiceComission [\"17\", 12.5]\n"
          "GetDeviceInfo [1,\n"
          "NoSuchMethod\n"
          "@answer \"text\"\n"
          "@other 1\n"
          "Close\n",
          &status);
  struct Expected {
    const char* call;
    bool ok;
    const char* out;  // JSON, or nullptr for a line with "error"
  };
  const Expected expected[] = {
      {"Init", true, R"("Нет ошибок")"},
      {"Open", true, R"("Нет ошибок")"},
      {"GetDeviceInfo", true, nullptr},
      {"GetTemplates", false, R"([70, "Устройство не включено"])"},
      {"AddTemplate", false, R"([70, "Устройство не включено"])"},
      {"GetServiceComission", false, R"([1003, "Команда не поддерживается устройством"])"},
      {"GetDeviceInfo", false, nullptr},
      {"NoSuchMethod", false, nullptr},
      {"@other", false, nullptr},
      {"Close", true, "null"},
  };
  // Stops the test on a wrong count, because the loop and the checks after it index both lists by
  // position.
  ASSERT_EQ(lines.size(), std::size(expected));
  for (size_t i = 0; i < lines.size(); ++i) {
    const Expected& e = expected[i];
    EXPECT_EQ(lines[i]["call"], e.call) << i;
    EXPECT_EQ(lines[i]["ok"], e.ok) << i;
    if (e.out) {
      EXPECT_EQ(lines[i]["out"], Json::parse(e.out)) << i;
    }
  }
  // The third entry also has no expected text in the table, though it succeeds: its answer is a
  // long list, checked here by its first element and its size.
  EXPECT_EQ(lines[2]["out"][0], "ServiceTerminal");
  EXPECT_EQ(lines[2]["out"].size(), 15u);
  EXPECT_TRUE(lines[6].contains("error"));  // unterminated JSON
  EXPECT_TRUE(lines[7].contains("error"));
  // One failed line is enough for status 1, even though the last call succeeded.
  EXPECT_EQ(status, 1);
}

TEST_F(ScriptTest, InitAndOpenAnswerFalseForArgumentsOfTheWrongKind) {
  // Two different refusals: the first Open raises an error, whereas Open with a number is answered
  // by the driver with false and a text. The last Open shows that the refused one leaves the
  // object usable.
  const auto lines = Run("Open \"early\"\nInit\nOpen 5\nOpen \"ok\"\n");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[0].contains("error"));  // before Init: no equipment manager to ask
  EXPECT_EQ(lines[1]["ok"], true);
  EXPECT_EQ(lines[2]["ok"], false);
  EXPECT_EQ(lines[2]["out"], "Ошибка входных параметров команды");
  EXPECT_EQ(lines[3]["ok"], true);
}

TEST_F(ScriptTest, SettingsAreKeptPerDeviceAndHandedBackAsAHostDoes) {
  const std::string scrambled = halcyra::Scramble("pass", true);
  // Starts at 1 so that the 0 expected below can only have been written by Run.
  int status = 1;
  Run("Init\nOpen \"kassa-1\"\n"
      "SetSettings [{\"2d\": [[\"AccessPointCode\", \"SecretKeyPassphrase\", \"LineLen\"], [\"AP-1\", \"" +
          scrambled + "\", 32]]}]\n",
      &status);
  EXPECT_EQ(status, 0);
  // Saves a second device, so that the read of kassa-1 below would show AP-2 if the two shared a
  // file.
  Run("Init\nOpen \"kassa-2\"\nSetSettings [{\"2d\": [[\"AccessPointCode\"], [\"AP-2\"]]}]\n");

  // A new object starts from the defaults; "SetSettings" without InData hands the file back.
  const auto lines = Run("Init\nOpen \"kassa-1\"\nGetSettings\nSetSettings\nGetSettings\n");
  ASSERT_EQ(lines.size(), 5u);
  const Json& before = lines[2]["out"][0]["2d"];
  const Json& after = lines[4]["out"][0]["2d"];
  EXPECT_EQ(before[0][3], "AccessPointCode");
  // Still empty after Open: the stored value reaches the driver only through SetSettings.
  EXPECT_EQ(before[1][3], "");
  EXPECT_EQ(after[1][3], "AP-1");
  EXPECT_EQ(after[1][6], scrambled);
  EXPECT_EQ(after[1][10], 32);
  EXPECT_EQ(after[1][0], 120);  // settings the file does not change keep their values

  const auto stored = SettingsStore(config_.SettingsFolder()).Load("kassa-2");
  ASSERT_TRUE(stored);
  // The script named one setting, yet it is found at index 3, its place in the driver's own table:
  // the file keeps the whole table in the driver's order, not just what was changed.
  EXPECT_EQ((*stored)[3], (std::pair<std::string, Variant>{"AccessPointCode", Variant("AP-2")}));
}

TEST_F(ScriptTest, EquipmentManagerAnswersPropertiesAndDialogsFromTheScript) {
  std::istringstream noInput;
  auto manager = CreateObject<EquipmentManager>(config_, report_, noInput, EquipmentManager::DialogMode::Script);
  for (const auto& [name, value] :
       std::vector<std::pair<std::string, std::string>>{{"ModelsFolder", config_.home + "/models/"},
                                                        {"DevicesFolder", config_.home + "/devices/"},
                                                        {"Language", "ru"}}) {
    // The arguments go by reference, so they must be named variables that live through the call;
    // the manager writes its reply into answer, and the return value only tells whether the
    // property is known.
    std::string device = "d", property = name, answer;
    const Variant ok = CallMethod(*manager, "GetAppProperty",
                                  {Variant::ByRef(device), Variant::ByRef(property), Variant::ByRef(answer)});
    EXPECT_EQ(ok, Variant(true));
    EXPECT_EQ(answer, value);
  }
  std::string device = "d", property = "Unknown", answer;
  EXPECT_EQ(CallMethod(*manager, "GetAppProperty",
                       {Variant::ByRef(device), Variant::ByRef(property), Variant::ByRef(answer)}),
            Variant(false));

  int32_t timeOut = 0;
  const auto input = [&] {
    return CallMethod(*manager, "InputDataDlg",
                      {Variant("d"), Variant("Номер"), Variant("default"), Variant(""), Variant(""), Variant(false),
                       Variant::ByRef(timeOut)});
  };
  const auto message = [&] {
    return CallMethod(
        *manager, "MessageDlg",
        {Variant("d"), Variant("Текст"), Variant(int32_t{0}), Variant(int32_t{0}), Variant::ByRef(timeOut)});
  };
  // Both dialogs draw on one queue in the order of the calls: InputDataDlg takes "typed" and
  // MessageDlg takes 2. Once it is empty, InputDataDlg returns the default it was passed and
  // MessageDlg returns 1.
  manager->QueueAnswer(Variant("typed"));
  manager->QueueAnswer(Variant(int32_t{2}));
  EXPECT_EQ(input(), Variant("typed"));
  EXPECT_EQ(message(), Variant(int32_t{2}));
  EXPECT_EQ(input(), Variant("default"));
  EXPECT_EQ(message(), Variant(int32_t{1}));

  Variant extra(int32_t{7});
  int32_t percent = 50, type = 1;
  EXPECT_EQ(
      CallMethod(*manager, "DataEvent", {Variant("d"), Variant("Barcode"), Variant("123"), Variant::ByRef(extra)}),
      Variant(true));
  CallMethod(*manager, "TaskState", {Variant("d"), Variant::ByRef(percent), Variant("Загрузка")});
  CallMethod(*manager, "WriteLog", {Variant("d"), Variant("Name"), Variant("Text"), Variant::ByRef(type)});
  // The events are read back from the stream given to the manager. extra, percent and type were
  // passed by reference, and the report shows the values behind them.
  const std::string report = report_.str();
  EXPECT_NE(report.find(R"(DataEvent device="d" name="Barcode" data="123" extra=7)"), std::string::npos) << report;
  EXPECT_NE(report.find(R"(TaskState device="d" percent=50 description="Загрузка")"), std::string::npos);
  EXPECT_NE(report.find(R"(WriteLog device="d" name="Name" text="Text" type=1)"), std::string::npos);
}

// The program itself: output and exit status of its commands.
class EqhostProgramTest : public ScriptTest {
 protected:
  // Runs a shell command line; standard output captured.
  static std::string Shell(const std::string& command, int* status) {
    return test_support::ShellOutput(command, status);
  }

  const std::string eqhost_ = EQHOST_BINARY;
};

TEST_F(EqhostProgramTest, CommandsAndExitStatus) {
  int status = -1;
  const std::string module = DRIVER_MODULE;
  // The fixture has already registered the module, so it is removed first; otherwise the list
  // check below would pass even if the register command did nothing. The program inherits the
  // environment and so works on the same temporary registry.
  ServerModule(module).UnregisterServer();

  EXPECT_NE(Shell(eqhost_ + " register " + module, &status).find("registered " + module), std::string::npos);
  EXPECT_EQ(status, 0);
  EXPECT_NE(Shell(eqhost_ + " list", &status)
                .find("oktalEq.Halcyrav41\t{87947D36-926C-4BDA-9D99-5E2AEC8483C1}\t"
                      "Apartment\t" +
                      module),
            std::string::npos);

  // The doubled backslash leaves \n for the shell's printf to turn into a line break, giving the
  // program three script lines on standard input.
  const std::string out = Shell("printf 'Init\\nOpen \"k\"\\nGetDeviceInfo\\n' | " + eqhost_ + " script", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find(R"({"call":"Init","ok":true,"out":"Нет ошибок"})"), std::string::npos) << out;

  // The call comes with no Init or Open before it and fails, which the exit status of the program
  // reports as 1.
  Shell("printf 'GetServiceParams [\"no-such\"]\\n' | " + eqhost_ + " script 2>/dev/null", &status);
  EXPECT_EQ(status, 1);

  // The program reads UTF-8 but scrambles the ANSI bytes, so the expected text is converted the
  // same way. The line break that ends the input is not part of the passphrase.
  EXPECT_EQ(Shell("printf 'пароль\\n' | " + eqhost_ + " scramble", &status),
            halcyra::Scramble(halcyra::ToAnsi("пароль").bytes(), true) + "\n");
  EXPECT_EQ(status, 0);

  EXPECT_NE(Shell(eqhost_ + " --help", &status).find("{\"2d\": [[key0, key1], [value0, value1]]}"), std::string::npos);
  EXPECT_EQ(status, 0);
  // Status 2 marks a command line that cannot be understood, such as a surplus argument or an
  // unknown command. Status 1 marks a valid command that failed, here because no class has the
  // given name.
  Shell(eqhost_ + " demo extra 2>/dev/null", &status);
  EXPECT_EQ(status, 2);
  Shell(eqhost_ + " --driver No.Such script </dev/null 2>/dev/null", &status);
  EXPECT_EQ(status, 1);
  Shell(eqhost_ + " frobnicate 2>/dev/null", &status);
  EXPECT_EQ(status, 2);

  // Has to stay last, as the commands above need the registration. An empty list afterwards shows
  // that the module's entry was the only one.
  EXPECT_NE(Shell(eqhost_ + " unregister " + module, &status).find("unregistered"), std::string::npos);
  EXPECT_EQ(Shell(eqhost_ + " list", &status), "");
}

}  // namespace
}  // namespace eqhost
