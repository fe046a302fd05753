// eqhost: a host application stand-in that a person or a script uses to drive an equipment
// driver of this kind through the automation runtime, as a host does.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/gateway_driver/simple_crypt.h"
#include "driver/support/secure_wipe.h"
#include "driver/support/version_record.h"
#include "platform/text/ansi_text.h"
#include "platform/automation/activation.h"
#include "platform/automation/class_registry.h"
#include "platform/automation/errors.h"
#include "tools/eqhost/demo.h"
#include "tools/eqhost/equipment_manager.h"
#include "tools/eqhost/import_keys.h"
#include "tools/eqhost/method_shapes.h"
#include "tools/eqhost/passphrase_input.h"
#include "tools/eqhost/script.h"
#include "tools/eqhost/shell.h"
#include "tools/eqhost/version_info.h"

namespace {

// The help text below spells this name out a second time, so the two have to be changed together.
constexpr const char* kDefaultDriver = "oktalEq.Halcyrav41";

// Printed as it stands by the help command. The options, commands, defaults and exit statuses in
// it repeat what ParseOptions and main do, and nothing but care keeps them in step.
constexpr const char* kHelp = R"(Usage: eqhost [OPTIONS] COMMAND [ARGS]

Commands:
  register MODULE     register the classes of a driver module (its DllRegisterServer)
  unregister MODULE   remove them again (DllUnregisterServer)
  list                the registered classes: ProgID, class identifier, threading model, module,
                      the module's version, description
  methods             the driver's methods, from the object itself, with the InData each takes
  script [FILE]       run calls on one driver object, one per line, from FILE or standard input
  shell               the same, typed at the terminal: line editing, history
                      (DIR/shell_history), Tab completes method names, "help [NAME]" lists the
                      methods with their InData
  import-keys DIR     copy DIR/secret.key and DIR/pubkeys.key into the driver's data folder
                      (the secret key readable by the importing account only), after opening
                      both with the driver's libvesk: the point's key with its passphrase, the
                      gateway's key by its serial; nothing is replaced when one does not open.
                      The passphrase comes from --passphrase-env, else it is asked at a
                      terminal (empty: not checked)
  scramble            read a passphrase from standard input, print the value to store in the
                      setting SecretKeyPassphrase
  settings DEVICE_ID  open the driver's settings window for a device: Init, Open, its stored
                      settings through SetSettings, then ShowSettingsDlg; after OK the
                      settings "GetSettings" returns are kept in the device's settings file
                      (needs a display)
  demo                sell a service end to end against a local gateway emulator, offline,
                      in a temporary folder: makes the point's key with vesk, starts
                      gateway-emulator, registers the driver in a temporary class registry,
                      runs the calls of a sale and prints the receipt (vesk and
                      gateway-emulator are taken from eqhost's folder, the driver module from
                      there or from the installed module folder)

Options:
  --driver PROGID     the driver class to create (default oktalEq.Halcyrav41); a class
                      identifier "{...}" works too
  --home DIR          eqhost's folder: device settings, models and device folders (default
                      $EQHOST_HOME, else $XDG_CONFIG_HOME/eqhost, else ~/.config/eqhost)
  --language LANG     the application property "Language" (default ru)
  --timeout N         the TimeOut of every call (default 0)
  --user              register / unregister for this user only (DllInstall "user")
  --passphrase-env NAME
                      import-keys: the secret key's passphrase is in the variable NAME
  --gateway-key N     import-keys: the gateway's key serial to look for (default: the first)
  --owner USER        import-keys as root: the copies go to USER, the account that runs the
                      host (the secret key is readable by its owner only)
  --version           eqhost's version and build, the driver module it uses and its version,
                      and the arithmetic kernel of the libvesk beside it
  -h, --help          this text

Script lines: a method name, then optionally one JSON value, its InData. Blank lines and lines
starting with "#" are skipped. "Init" passes eqhost's equipment manager; "Open" takes the device
identifier as a JSON string; "SetSettings" without InData hands back the settings stored for the
device (DIR/settings/ID.json), and after "SetSettings" and a confirmed "ShowSettingsDlg" that
file is refreshed from "GetSettings". "@answer VALUE" queues the answer of the next dialog
(InputDataDlg text, MessageDlg number); without one a dialog takes its default.
For each call one line on standard output:
  {"call": NAME, "ok": BOOLEAN, "out": OUTDATA}      ("error": TEXT added when the call failed)
Events, task states, log lines and dialogs of the driver go to standard error.

JSON and host values, the same both ways:
  integer            32-bit integer (64-bit when it does not fit)
  other number       double; currency comes out as a number
  string             text
  true / false       boolean
  null               empty
  [a, b, ...]        one-dimensional array, lower bound 0
  {"2d": [[e00, e01, ...], [e10, e11, ...], ...]}
                     two-dimensional array, lower bounds 0, the outer list running over the
                     first index: the parameters of AuthorizeService are
                     {"2d": [[key0, key1], [value0, value1]]}
  dates come out as "DD.MM.YYYY HH:NN:SS" texts

Application properties: ModelsFolder = DIR/models/, DevicesFolder = DIR/devices/, Language.
The class registry is $AUTOMATION_CLASS_REGISTRY when set, else the per-user file
(~/.config/automation/classes.reg) before the machine's (/var/lib/automation/classes.reg).
"register" writes the machine's file when it can (as root), else the per-user one; --user
always the per-user one. An installed package has registered its driver in the machine's file.

Environment:
  EQHOST_HOME                eqhost's folder (see --home)
  AUTOMATION_CLASS_REGISTRY  the one class registry file to use (tests, trials)
  HALCYRA_DATA_ROOT          the driver's per-machine data folder root (default /var/lib/halcyra
                             when writable, else $XDG_DATA_HOME or ~/.local/share): its keys,
                             catalogs and logs are in st_halcyra/ and OktalEquipment/LOGs/
  HALCYRA_CA_BUNDLE          extra PEM certificates the driver trusts for HTTPS
  HALCYRA_POINT_INFO_HOST, HALCYRA_TEMPLATE_HOST, HALCYRA_DEMO_HOST, HALCYRA_CATALOG_HOST
                             host[:port] of the gateway's services, e.g. a local emulator
docs/environment.md (installed in share/doc/halcyra/docs) lists every variable the driver reads;
docs/host-methods.md every method with its InData and OutData.

Exit status: 0 success (for script and shell: every call answered ok), 1 failure, 2 usage.
)";

// What the command line asked for; the initial values apply when an option is absent. The home
// folder is the exception: it stays empty until ParseOptions sets its default.
struct Options {
  std::string driver = kDefaultDriver;
  eqhost::HostConfig config;
  int32_t timeOut = 0;
  bool user = false;
  std::string passphraseVariable;
  uint32_t gatewayKeySerial = 0;
  std::string keyOwner;
  std::vector<std::string> args;  // command and its arguments
};

// Returns the usage status itself, so a caller can print the message and leave with a single
// return statement.
int Usage(const std::string& message) {
  std::cerr << "eqhost: " << message << "\n(eqhost --help lists the commands)" << std::endl;
  return 2;
}

// Options and command words may come in any order, since whatever is not an option is collected in
// `args`: "demo --timeout 5" and "--timeout 5 demo" mean the same. When an option is repeated, the
// last one wins. On false, `error` holds the text for Usage.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  // Set before the loop so that --home can replace it.
  options.config.home = eqhost::DefaultHome();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the word after the option and moves the loop's own index past it, so that it is not
    // read again as an argument. The word is taken whatever it looks like, which is what lets
    // "--timeout -5" through.
    auto value = [&](std::string& target) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      target = argv[++i];
      return true;
    };
    if (arg == "--driver") {
      if (!value(options.driver)) return false;
    } else if (arg == "--home") {
      if (!value(options.config.home)) return false;
    } else if (arg == "--language") {
      if (!value(options.config.language)) return false;
    } else if (arg == "--timeout") {
      std::string text;
      if (!value(text)) return false;
      char* end = nullptr;
      const long n = std::strtol(text.c_str(), &end, 10);
      // The number must use up the whole word, so "12x" fails on the leftover "x"; empty text is
      // tested separately because strtol would stop at its end and report 0. The range test
      // matters where long has 64 bits: 3000000000 parses there but does not fit the 32-bit
      // time-out.
      if (text.empty() || *end != '\0' || n < INT32_MIN || n > INT32_MAX) {
        error = "--timeout needs a 32-bit integer";
        return false;
      }
      options.timeOut = static_cast<int32_t>(n);
    } else if (arg == "--user") {
      options.user = true;
    } else if (arg == "--passphrase-env") {
      if (!value(options.passphraseVariable)) return false;
    } else if (arg == "--owner") {
      if (!value(options.keyOwner)) return false;
    } else if (arg == "--gateway-key") {
      std::string text;
      if (!value(text)) return false;
      char* end = nullptr;
      const unsigned long long n = std::strtoull(text.c_str(), &end, 10);
      // strtoull accepts a minus sign and wraps the value round, so "-18446744073709551615" would
      // come out as 1. The sign is therefore refused by its character, before the upper limit is
      // looked at.
      if (text.empty() || text[0] == '-' || *end != '\0' || n > UINT32_MAX) {
        error = "--gateway-key needs a key serial number (0 to 4294967295)";
        return false;
      }
      options.gatewayKeySerial = static_cast<uint32_t>(n);
    } else if (arg == "--version") {
      // Replaces the words collected so far and ends the parsing, so the rest of the line is
      // neither read nor checked. A --driver given before --version still counts; one given after
      // it does not.
      options.args = {"version"};
      return true;
    } else if (arg == "-h" || arg == "--help") {
      options.args = {"help"};
      return true;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      error = "unknown option " + arg;
      return false;
    } else {
      options.args.push_back(arg);
    }
  }
  return true;
}

// Resolves links and relative parts, so the module is named independently of the current
// directory. realpath also fails for a file that does not exist, and the exception ends in
// Register's handler.
std::string AbsolutePath(const std::string& path) {
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved)) throw std::runtime_error("no module file " + path);
  return resolved;
}

std::string HResultText(automation::HRESULT hr) {
  char text[16];
  // The cast makes a negative code print as its eight hexadecimal digits: E_FAIL gives "80004005".
  // With the terminator that is nine characters.
  std::snprintf(text, sizeof text, "%08X", static_cast<uint32_t>(hr));
  return text;
}

// Serves both directions: `install` picks the action, while the command word in args[0] goes into
// the messages. main has made sure that this word exists.
int Register(const Options& options, bool install) {
  if (options.args.size() != 2) return Usage(options.args[0] + " takes one module file");
  try {
    const automation::ServerModule module(AbsolutePath(options.args[1]));
    // With --user both directions go through Install and differ in its first argument; without it
    // each has an entry point of its own.
    const automation::HRESULT hr = options.user ? module.Install(install, "user")
                                   : install    ? module.RegisterServer()
                                                : module.UnregisterServer();
    if (automation::Failed(hr)) {
      std::cerr << "eqhost: " << options.args[0] << " " << module.Path() << " failed with code " << HResultText(hr)
                << std::endl;
      return 1;
    }
    // The scope is chosen by the same --user flag as the call above, so that the file named in the
    // message matches the kind of registration. It is printed for a registration only.
    const std::string file = automation::ClassRegistryFile(options.user ? automation::RegistryScope::User
                                                                        : automation::DefaultRegistryScope());
    std::cout << (install ? "registered " : "unregistered ") << module.Path()
              << (install ? " in " + file : std::string()) << std::endl;
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "eqhost: " << e.what() << std::endl;
    return 1;
  }
}

int List() {
  try {
    for (const automation::ClassEntry& c : automation::ListClasses()) {
      // A module without a version record still gets its line, with "-" in the version column.
      const auto record = halcyra::ReadVersionRecord(c.modulePath);
      const std::string version = record ? halcyra::FileVersionString(*record) : std::string();
      // Columns are separated by tabs, and an empty program identifier, threading model or version
      // becomes "-", so a script can split the line by position. The description is last and may
      // be empty.
      std::cout << (c.progId.empty() ? "-" : c.progId) << "\t" << c.clsid.ToString() << "\t"
                << (c.threadingModel.empty() ? "-" : c.threadingModel) << "\t" << c.modulePath << "\t"
                << (version.empty() ? "-" : version) << "\t" << c.description << "\n";
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "eqhost: " << e.what() << std::endl;
    return 1;
  }
}

// Common to the script and shell commands; `prompt` selects the shell. `in` supplies the calls and
// is also given to the equipment manager, so in Terminal mode a dialog reads its reply from the
// same stream as the commands.
int RunScript(const Options& options, std::istream& in, eqhost::EquipmentManager::DialogMode mode, bool prompt,
              bool terminal = false) {
  automation::DispatchPtr driver;
  try {
    // The driver is created before anything is read from the input, so an unregistered class fails
    // at once with a message that names it.
    driver = automation::CreateObjectByName(options.driver);
  } catch (const std::exception& e) {
    std::cerr << "eqhost: cannot create " << options.driver << ": " << e.what() << std::endl;
    return 1;
  }
  // The manager reports to standard error while the session gets standard output, so events and
  // dialogs do not mix with the result lines.
  auto manager = automation::CreateObject<eqhost::EquipmentManager>(options.config, std::cerr, in, mode);
  eqhost::ScriptSession session(driver, manager, eqhost::SettingsStore(options.config.SettingsFolder()), std::cout,
                                options.timeOut);
  // A script goes straight to the session; the greeting, the method list and the history below
  // belong to the shell.
  if (!prompt) return session.Run(in);

  std::cerr << "eqhost shell on " << options.driver << ": a method name and optionally its InData as JSON per "
            << "line; \"help\" lists the methods, \"quit\" or end of input ends." << std::endl;
  std::vector<std::string> methods;
  // The names serve help and completion only, so a driver that cannot list them costs those two
  // and the shell still starts, with an empty list.
  try {
    methods = eqhost::MemberNames(*driver);
  } catch (const std::exception& e) {
    std::cerr << "eqhost: " << e.what() << "; no help or completion" << std::endl;
  }
  // The history file lies in eqhost's folder, so --home gives a separate history as well.
  const eqhost::ShellInput input{in, terminal, options.config.home + "/shell_history"};
  return eqhost::RunShell(session, methods, input, std::cerr);
}

// The names are asked of a live object, so the command needs a driver that can be created, not
// just a registered one.
int Methods(const Options& options) {
  try {
    const automation::DispatchPtr driver = automation::CreateObjectByName(options.driver);
    std::cout << eqhost::MethodHelp(eqhost::MemberNames(*driver));
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "eqhost: " << options.driver << ": " << e.what() << std::endl;
    return 1;
  }
}

// The settings window of one device, the way a host opens it from its equipment list.
int Settings(const Options& options) {
  automation::DispatchPtr driver;
  try {
    driver = automation::CreateObjectByName(options.driver);
  } catch (const std::exception& e) {
    std::cerr << "eqhost: cannot create " << options.driver << ": " << e.what() << std::endl;
    return 1;
  }
  // The manager's constructor requires an input stream, but in Script mode its dialogs take queued
  // answers or defaults and do not read from it, so an empty one will do.
  std::istringstream noInput;
  auto manager = automation::CreateObject<eqhost::EquipmentManager>(options.config, std::cerr, noInput,
                                                                    eqhost::EquipmentManager::DialogMode::Script);
  eqhost::ScriptSession session(driver, manager, eqhost::SettingsStore(options.config.SettingsFolder()), std::cout,
                                options.timeOut);
  // The device identifier is present because main accepts this command with exactly two words.
  return session.ShowSettings(options.args[1]);
}

int Scramble() {
  // The prompt text is in English here, while import-keys asks through the same function in
  // Russian.
  std::string passphrase = eqhost::ReadPassphrase("Passphrase: ");
  // The driver hands the passphrase to the signing library as 8-bit text: that is what is
  // scrambled.
  halcyra::AnsiText ansi = halcyra::ToAnsi(passphrase);
  std::string bytes = ansi.bytes();
  std::cout << halcyra::Scramble(bytes, true) << std::endl;
  // Both strings hold the passphrase in readable form, so each is overwritten once the scrambled
  // value has been printed.
  halcyra::SecureWipe(passphrase);
  halcyra::SecureWipe(bytes);
  return 0;
}

int ImportKeys(const Options& options) {
  if (options.args.size() != 2) return Usage("import-keys takes the folder that holds the key files");
  // The fields are filled by position: folder, driver, passphrase variable, key serial, owner.
  // Four of them are strings, so exchanging two, here or in the structure, would still compile.
  const eqhost::ImportKeysRequest request{options.args[1], options.driver, options.passphraseVariable,
                                          options.gatewayKeySerial, options.keyOwner};
  return eqhost::ImportKeys(request, std::cout, std::cerr);
}

}  // namespace

// Parses the line, then compares the command word with each known command in turn. The exit status
// is 2 for a line that cannot be understood; otherwise it is whatever the chosen command returns.
int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) return Usage(error);
  // From here on there is at least one word, which is what allows args[0] to be used below and in
  // Register without another check.
  if (options.args.empty()) return Usage("no command");
  const std::string& command = options.args[0];
  // "help" and "version" arrive here both as typed commands and from the options of the same
  // meaning, because ParseOptions turns those options into these words. Further words are not
  // looked at.
  if (command == "help") {
    std::cout << kHelp;
    return 0;
  }
  if (command == "version") {
    std::cout << eqhost::VersionText(options.driver);
    return 0;
  }
  if (command == "register") return Register(options, true);
  // Commands whose functions do not check the number of words are checked here, and the command
  // word itself counts: 1 means no arguments. Register and ImportKeys do their own check.
  if (command == "methods") return options.args.size() == 1 ? Methods(options) : Usage("methods takes no arguments");
  if (command == "import-keys") return ImportKeys(options);
  if (command == "unregister") return Register(options, false);
  if (command == "list") return options.args.size() == 1 ? List() : Usage("list takes no arguments");
  if (command == "scramble") return options.args.size() == 1 ? Scramble() : Usage("scramble takes no arguments");
  if (command == "settings")
    return options.args.size() == 2 ? Settings(options) : Usage("settings takes one device identifier");
  if (command == "demo")
    return options.args.size() == 1 ? eqhost::RunDemo(std::cout, std::cerr) : Usage("demo takes no arguments");
  if (command == "shell") {
    if (options.args.size() != 1) return Usage("shell takes no arguments");
    // Tested once and used twice: it decides how dialogs are answered and tells the shell what
    // kind of input it has. With piped input dialogs use Script mode, since one that read a reply
    // would swallow the next call.
    const bool terminal = ::isatty(STDIN_FILENO);
    return RunScript(
        options, std::cin,
        terminal ? eqhost::EquipmentManager::DialogMode::Terminal : eqhost::EquipmentManager::DialogMode::Script, true,
        terminal);
  }
  if (command == "script") {
    if (options.args.size() > 2) return Usage("script takes at most one file");
    // No file and "-" both mean standard input.
    if (options.args.size() == 1 || options.args[1] == "-") {
      // Script mode applies even when standard input is a terminal, so a dialog does not take a
      // line meant as a call; its answer comes from "@answer" or is the default.
      return RunScript(options, std::cin, eqhost::EquipmentManager::DialogMode::Script, false);
    }
    std::ifstream file(options.args[1]);
    // Tested before RunScript, so an unreadable file is reported without creating the driver.
    if (!file) {
      std::cerr << "eqhost: cannot read " << options.args[1] << std::endl;
      return 1;
    }
    return RunScript(options, file, eqhost::EquipmentManager::DialogMode::Script, false);
  }
  // Reached when no comparison matched; a mistyped command therefore ends with the usage status,
  // not with 1.
  return Usage("unknown command " + command);
}
