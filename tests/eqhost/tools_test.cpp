// What eqhost gives an integrator beside scripts: the driver's methods from the object itself
// with the InData each takes, the shell's help and completion, errors that name the expected
// shape, the key import, and the version report.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/automation/activation.h"
#include "platform/automation/class_registry.h"
#include "platform/automation/dispatch.h"
#include "tests/support/file_mode.h"
#include "tests/gateway/gateway_keys.h"
#include "tests/eqhost/shell_command.h"
#include "tests/support/temp_folder.h"
#include "tools/eqhost/line_editor.h"
#include "tools/eqhost/method_shapes.h"
#include "tools/eqhost/script.h"
#include "tools/eqhost/shell.h"

namespace eqhost {
namespace {

namespace fs = std::filesystem;
using namespace automation;
using halcyra::test::ScopedEnvironment;
using halcyra::test::TempFolder;

// The tests reach eqhost in two ways: in process, by running ScriptSession and RunShell over
// string streams, and from outside, by running the built binary in a shell and comparing its
// output and exit status. The fixture points the class registry, the data root and the eqhost home
// at a temporary folder and registers the driver module there, so the driver object can be made by
// name. Child processes inherit those variables, so the binary and the in-process code work on the
// same registry and folders.
class EqhostToolsTest : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, so the registry variable already names the
  // temporary classes.reg when the module registers itself.
  EqhostToolsTest() { ServerModule(DRIVER_MODULE).RegisterServer(); }

  // The output lines of a script on a new driver object, parsed.
  std::vector<Json> Run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, report;
    // The manager writes to its own report stream, so its text cannot mix with the call lines in
    // out, which are parsed as JSON below.
    auto manager = CreateObject<EquipmentManager>(config_, report, in, EquipmentManager::DialogMode::Script);
    ScriptSession session(CreateObjectByName("oktalEq.Halcyrav41"), manager, SettingsStore(config_.SettingsFolder()),
                          out, 0);
    session.Run(in);
    std::vector<Json> lines;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);) lines.push_back(Json::parse(line));
    return lines;
  }

  // A shell command line; standard output (and with "2>&1" standard error) captured.
  static std::string Shell(const std::string& command, int* status) {
    // The status stays as the caller set it when the pipe cannot be opened, and becomes -1 when
    // the shell did not exit normally. Callers start it at -1, so neither case passes for an exit
    // with 0.
    return test_support::ShellOutput(command, status);
  }

  // Must stay the first member: the initialisers below build their paths from it, and destruction
  // in reverse order keeps the folder until they are gone.
  TempFolder temp_;
  ScopedEnvironment registry_env_{kClassRegistryVariable, (temp_.path() / "classes.reg").string()};
  ScopedEnvironment data_env_{"HALCYRA_DATA_ROOT", (temp_.path() / "data").string()};
  ScopedEnvironment home_env_{"EQHOST_HOME", (temp_.path() / "home").string()};
  // The same folder as EQHOST_HOME, so in-process sessions and the binary use one home.
  HostConfig config_{(temp_.path() / "home").string()};
  const std::string eqhost_ = EQHOST_BINARY;
};

TEST_F(EqhostToolsTest, EveryMethodTheObjectNamesHasItsInDataShape) {
  const DispatchPtr driver = CreateObjectByName("oktalEq.Halcyrav41");
  const std::vector<std::string> names = MemberNames(*driver);
  // Without a lower bound an empty list would pass, since the loop below would check nothing.
  ASSERT_GE(names.size(), 24u);
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    // The list is the object's own: each name resolves to its place in it.
    const char* name = names[i].c_str();
    DISPID id = DISPID_UNKNOWN;
    ASSERT_EQ(driver->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    EXPECT_EQ(id, static_cast<DISPID>(i));
    EXPECT_FALSE(InDataShape(names[i]).empty());
  }
  int status = -1;
  // The binary's whole output is compared with the help text built here from the object's names,
  // so a missing, extra or reordered method fails.
  EXPECT_EQ(Shell(eqhost_ + " methods", &status), MethodHelp(names));
  EXPECT_EQ(status, 0);
}

// The method reference: a "### Name" heading for each method, nothing more and nothing less.
TEST_F(EqhostToolsTest, TheMethodReferenceCoversEveryMethodTheObjectNames) {
  std::ifstream doc(HOST_METHODS_DOC);
  ASSERT_TRUE(doc) << HOST_METHODS_DOC;
  std::vector<std::string> documented;
  for (std::string line; std::getline(doc, line);) {
    // Searching backwards from position 0 can match only at the start of the line. "### Init"
    // gives "Init", while a deeper heading such as "#### Init" has '#' where the space must be and
    // is passed over.
    if (line.rfind("### ", 0) == 0) documented.push_back(line.substr(4));
  }
  std::vector<std::string> named = MemberNames(*CreateObjectByName("oktalEq.Halcyrav41"));
  // Sorting both lists makes the order of the document irrelevant, but a method documented twice
  // still makes them differ.
  std::ranges::sort(documented);
  std::ranges::sort(named);
  EXPECT_EQ(documented, named);
}

// InData can fail at two points. The first two cases reach the driver, which answers with code
// 1004, and the line gains an "expected" member holding the exact shape. The last two fail before
// the call is made, one as cut-off JSON and one as a "2d" value that is a number, and the shape is
// part of the "error" text.
TEST_F(EqhostToolsTest, MalformedInDataIsAnsweredWithTheShapeTheMethodTakes) {
  struct Case {
    const char* line;
    const char* expected;  // the shape, in "expected" for a refusal of the driver, else in "error"
    bool refusedByDriver;
  };
  const Case cases[] = {
      {R"(GetServiceParams 5)", R"(["SERVICE-CODE"])", true},
      {R"(AuthorizeService ["101", 1, 1, 1, "ACCOUNT=1"])",
       R"(["SERVICE-CODE", AMOUNT, SUM, SUM-ALL, {"2d": [["KEY", ...], ["VALUE", ...]]}])", true},
      {R"(GetTemplates ["7916",)", R"(GetTemplates takes ["PHONE"])", false},
      {R"(DeleteTemplate {"2d": 5})", R"(DeleteTemplate takes ["PHONE", "TEMPLATE-ID"])", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto lines = Run(std::string("Init\n") + c.line + "\n");
    ASSERT_EQ(lines.size(), 2u);
    const Json& line = lines[1];
    EXPECT_EQ(line["ok"], false);
    if (c.refusedByDriver) {
      EXPECT_EQ(line["out"][0], 1004);
      EXPECT_EQ(line["expected"], c.expected);
    } else {
      ASSERT_TRUE(line.contains("error"));
      EXPECT_NE(line["error"].get<std::string>().find(c.expected), std::string::npos) << line["error"];
    }
  }
  // A call the driver refuses for another reason names no shape.
  const auto lines = Run("Init\nGetTemplates [\"79161234567\"]\n");
  EXPECT_FALSE(lines.at(1).contains("expected"));
}

TEST_F(EqhostToolsTest, TheShellHelpsAndCompletesFromTheMethodNames) {
  const std::vector<std::string> methods = {"GetServiceCodes", "GetServiceParams", "AuthorizeService", "Close"};
  // Completion matches the start of a name without regard to case and keeps the list's order.
  // AuthorizeService contains "Service" but does not begin with the typed text, so it is not
  // offered.
  EXPECT_EQ(LineEditor::Completions(methods, "getservice"),
            (std::vector<std::string>{"GetServiceCodes", "GetServiceParams"}));
  EXPECT_EQ(LineEditor::Completions(methods, ""), methods);
  EXPECT_TRUE(LineEditor::Completions(methods, "Set").empty());

  EXPECT_EQ(ShellHelp(methods, "help authorizeservice"), MethodHelp({"AuthorizeService"}));
  // Help finds a method in any letter case, as above, but an unknown name is repeated as it was
  // typed.
  EXPECT_EQ(ShellHelp(methods, "help Nothing"), "no method Nothing\n");
  EXPECT_NE(ShellHelp(methods, "help").find(MethodHelp(methods)), std::string::npos);

  // Help goes with the prompts, not among the calls' lines; "quit" ends before what follows.
  std::istringstream in("help\nInit\nhelp GetServiceParams\nquit\nClose\n");
  std::ostringstream out, err, report;
  auto manager = CreateObject<EquipmentManager>(config_, report, in, EquipmentManager::DialogMode::Script);
  ScriptSession session(CreateObjectByName("oktalEq.Halcyrav41"), manager, SettingsStore(config_.SettingsFolder()), out,
                        0);
  EXPECT_EQ(RunShell(session, methods, ShellInput{in}, err), 0);
  // The exact comparison shows that Init alone reached the driver: a Close run after "quit", or
  // help text sent to this stream, would add to it.
  EXPECT_EQ(out.str(), "{\"call\":\"Init\",\"ok\":true,\"out\":\"Нет ошибок\"}\n");
  EXPECT_NE(err.str().find(MethodHelp({"GetServiceParams"})), std::string::npos);
}

// The cases share one data folder and run in order, failures first. The successful import leaves
// secret.key behind, so a failing case placed after it would find the file and break the existence
// check.
TEST_F(EqhostToolsTest, ImportKeysChecksThemWithTheDriversLibraryAndSaysWhatItDid) {
  const fs::path keys = temp_.path() / "keys";
  fs::create_directories(keys);
  halcyra::test::WriteKeyFiles(keys.string() + "/");
  const fs::path data = temp_.path() / "data" / "st_halcyra";
  // Failures are told on standard error, the report on standard output.
  const std::string command = eqhost_ + " import-keys " + keys.string() + " --passphrase-env KEY_PASS </dev/null";
  struct Case {
    const char* name;
    const char* environment;  // before the command
    int status;
    std::string output;
  };
  const std::string module = fs::path(DRIVER_MODULE).parent_path().string();
  // The environment text goes straight before the command. An assignment there applies to that
  // command alone, while unset is a command of its own and needs the semicolon.
  const Case cases[] = {
      {"a wrong passphrase", "KEY_PASS=wrong", 1,
       "eqhost: Ключ из файла «" + (keys / "secret.key").string() +
           "» не открывается: Неверная кодовая фраза закрытого ключа\n"},
      {"no variable", "unset KEY_PASS;", 1,
       "eqhost: Переменная окружения KEY_PASS с паролем закрытого ключа не задана\n"},
      {"the right one", "KEY_PASS='ключ точки'", 0,
       "Ключи импортированы:\nзакрытый ключ точки № 1001 («Point») → " + (data / "secret.key").string() +
           "\nоткрытый ключ шлюза № 2002 («Gateway») → " + (data / "pubkeys.key").string() + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    // Failing cases merge standard error into the captured text; the successful one discards it,
    // so the report must have come on standard output.
    EXPECT_EQ(Shell(std::string(c.environment) + " " + command + (c.status == 0 ? " 2>/dev/null" : " 2>&1"), &status),
              c.output);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(fs::exists(data / "secret.key"), c.status == 0);
  }
  // The import copies the key file byte for byte and leaves it readable and writable by its owner
  // alone.
  EXPECT_EQ(halcyra::test::FileText(data / "secret.key"), halcyra::test::FileText(keys / "secret.key"));
  EXPECT_EQ(halcyra::test::FileMode(data / "secret.key"), 0600u);

  int status = -1;
  EXPECT_EQ(Shell(eqhost_ + " import-keys " + (temp_.path() / "none").string() + " 2>&1 </dev/null", &status),
            "eqhost: Нет папки с ключами «" + (temp_.path() / "none").string() + "»: Файл или папка не найдены\n");
  EXPECT_EQ(status, 1);
  // A data folder that cannot be made is told, not a crash.
  std::ofstream(temp_.path() / "file") << "";
  // A regular file stands where a parent folder is needed, so the data root cannot be created
  // beneath it. The assignment in the command overrides the fixture's data root for this run.
  const std::string root = (temp_.path() / "file" / "root").string();
  EXPECT_EQ(Shell("HALCYRA_DATA_ROOT=" + root + " " + eqhost_ + " import-keys " + keys.string() + " 2>&1 </dev/null",
                  &status),
            "eqhost: Не удалось создать папку «" + root + "»: Это не папка\n");
  EXPECT_EQ(status, 1);
  // A gateway key number of -1 is refused with status 2, which sets it apart from the status 1 of
  // an import that failed.
  Shell(eqhost_ + " --gateway-key -1 import-keys " + keys.string() + " 2>/dev/null", &status);
  EXPECT_EQ(status, 2);
}

// Root imports for the account that runs the host; nobody else may give files away.
TEST_F(EqhostToolsTest, ImportKeysGivesTheCopiesToTheHostsAccount) {
  const fs::path keys = temp_.path() / "keys";
  fs::create_directories(keys);
  halcyra::test::WriteKeyFiles(keys.string() + "/");
  const fs::path data = temp_.path() / "data" / "st_halcyra";
  // The command ends with the owner option so that each call can append an account name; the shell
  // accepts redirections before the remaining arguments.
  const std::string command = "KEY_PASS='ключ точки' " + eqhost_ + " import-keys " + keys.string() +
                              " --passphrase-env KEY_PASS </dev/null 2>&1 --owner ";
  int status = -1;
  // An ordinary account can check just the refusal; the rest needs the right to change a file's
  // owner.
  if (::geteuid() != 0) {
    EXPECT_EQ(Shell(command + "nobody", &status),
              "eqhost: владельца файлов ключей (--owner) может сменить только root\n");
    EXPECT_EQ(status, 1);
    return;
  }
  EXPECT_EQ(Shell(command + "no-such-account", &status), "eqhost: Нет учётной записи no-such-account\n");
  EXPECT_EQ(status, 1);
  const std::string output = Shell(command + "nobody", &status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("владелец файлов: nobody\n"), std::string::npos) << output;
  for (const char* name : {"secret.key", "pubkeys.key"}) {
    struct stat info {};
    // lstat looks at the name itself, so a link to a file of the right owner would not pass for
    // the copy.
    ASSERT_EQ(::lstat((data / name).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, ::getpwnam("nobody")->pw_uid) << name;
  }
  EXPECT_EQ(halcyra::test::FileMode(data / "secret.key"), 0600u);
}

TEST_F(EqhostToolsTest, VersionNamesTheBuildTheModuleAndTheKernelInUse) {
  int status = -1;
  // Asking for the portable kernel fixes the last line of the report, whatever processor runs the
  // test.
  const std::string text = Shell("VESK_KERNEL=portable " + eqhost_ + " --version", &status);
  EXPECT_EQ(status, 0);
  const std::string folder = fs::path(DRIVER_MODULE).parent_path().string();
  // regex_match must cover the whole text, so an added or missing line fails. The build details
  // and the fourth number of the module's version are left open, and libvesk must be the one in
  // the driver module's folder.
  const std::regex expected(
      "eqhost 4\\.1\\.0\n"
      "сборка: [^\n]+, [^\n]+\n"
      "драйвер: " +
      std::string(DRIVER_MODULE) +
      " \\(версия 4\\.1\\.0\\.[0-9]+\\)\n"
      "libvesk: " +
      folder +
      "/libvesk\\.so\n"
      "ядро арифметики: portable\n");
  EXPECT_TRUE(std::regex_match(text, expected)) << text;

  // The registered class shows its module's version too.
  const std::string listed = Shell(eqhost_ + " list", &status);
  // The listing puts a tab between the module's path and its version; the search stops before the
  // build number, which may change.
  EXPECT_NE(listed.find(std::string(DRIVER_MODULE) + "\t4.1.0."), std::string::npos) << listed;
}

}  // namespace
}  // namespace eqhost
