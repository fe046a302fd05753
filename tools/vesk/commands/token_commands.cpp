// Preparing a hardware token without other tools: slots, PIN, key pairs, public keys of peers,
// data objects. The PIN comes from a descriptor, an environment variable or a no-echo prompt.
#include <cstring>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "libvesk/include/vesk.h"
#include "tools/vesk/commands/command.h"
#include "tools/vesk/commands/key_file_output.h"
#include "tools/vesk/file_bytes.h"
#include "tools/vesk/key_options.h"
#include "tools/vesk/library_session.h"
#include "tools/vesk/module_probe.h"
#include "tools/vesk/passphrase_input.h"
#include "tools/vesk/secret_text.h"
#include "tools/vesk/tool_error.h"
#include "tools/vesk/user_text.h"

namespace vesktool {
namespace {

// Used both to declare the PIN options in TokenOptions and to read the PIN in OpenToken, so that
// the options offered are the ones looked up.
const PassphraseRole kPinRole{"pin", "PIN of the token", false};

// Whether a command logs in: always (the PIN is asked for when no option gives it), only when
// a PIN option is given, or never.
enum class PinUse { none, optional, required };

std::vector<OptionSyntax> TokenOptions(PinUse pin) {
  std::vector<OptionSyntax> options = {{"engine", "N", "token engine: 2 (default), 5 or 6"},
                                       {"module", "FILE", "PKCS#11 module to load instead of the engine's default"},
                                       {"slot", "N", "index among the slots holding a token (default 0)"}};
  if (pin != PinUse::none) {
    for (OptionSyntax& option : PassphraseOptions(kPinRole)) options.push_back(option);
  }
  return options;
}

bool LogsIn(const ParsedArgs& args, PinUse pin) {
  if (pin == PinUse::optional) {
    return args.Has(kPinRole.option_prefix + "-fd") || args.Has(kPinRole.option_prefix + "-env");
  }
  return pin == PinUse::required;
}

// Loads the module of --module; a file the loader refuses is named with the loader's words.
void LoadModule(int engine, const std::string& module) {
  const int result = Crypt_Ctrl_String(engine, CRYPT_CTRL_LOAD_MODULE, module.c_str());
  if (result >= 0) return;
  const std::string refusal = LoaderRefusal(module);
  if (refusal.empty()) Check(result, "loading the token module '" + module + "'");
  throw ToolError("cannot load the token module '" + module + "': " + refusal);
}

[[noreturn]] void ModuleNotReady(int engine, int status, const std::optional<std::string>& module) {
  static const char* const kWhy[] = {"", "the module file cannot be loaded", "the module exports no function list",
                                     "the module's function list call failed", "the module refused to initialise"};
  std::string text = std::string("token module not ready: ") + (status > 0 && status <= 4 ? kWhy[status] : "unknown");
  if (status == 1) {
    for (const std::string& path : module ? std::vector<std::string>{*module} : EngineModules(engine)) {
      const std::string refusal = LoaderRefusal(path);
      text += "\n  '" + path + "': " + (refusal.empty() ? "loads here" : refusal);
    }
  }
  throw ToolError(text);
}

// Returns a list of one so that it can be joined with other options or used alone. The help text
// differs by command because the serial may name a new key, a stored key or a key in a file.
std::vector<OptionSyntax> SerialOption(const std::string& help) { return {{"serial", "N", help}}; }

// Chooses the engine, its module and slot, and sets the PIN when the command logs in.
int OpenToken(const ParsedArgs& args, PinUse pin) {
  int engine = CRYPT_ENGINE_ETOKEN;
  if (const auto value = args.Value("engine")) {
    engine = static_cast<int>(ParseNumber(*value, "--engine", 6));
    if (engine != CRYPT_ENGINE_ETOKEN && engine != CRYPT_ENGINE_EXTENDED_TOKEN && engine != CRYPT_ENGINE_ISBC_TOKEN) {
      throw UsageError("--engine must be 2, 5 or 6");
    }
  }
  const auto module = args.Value("module");
  if (module) LoadModule(engine, *module);
  if (const int status = Crypt_Ctrl_Null(engine, CRYPT_CTRL_STATUS); status != 0)
    ModuleNotReady(engine, status, module);
  const uint32_t slot = args.Value("slot") ? ParseNumber(*args.Value("slot"), "--slot", 1000) : 0;
  Check(Crypt_Ctrl_Int(engine, CRYPT_CTRL_SELECT_SLOT, static_cast<int>(slot)), "selecting the slot");
  if (LogsIn(args, pin)) {
    SecretText pin_text;
    ReadPassphrase(args, kPinRole, pin_text);
    Check(Crypt_Ctrl_String(engine, CRYPT_CTRL_SET_PIN, pin_text.c_str()), "setting the PIN");
  }
  return engine;
}

// Accepts the full 32-bit range. A missing --serial is an error here, so RunImport, where it is
// optional, tests for the option first.
uint32_t SerialOf(const ParsedArgs& args) { return ParseNumber(args.Required("serial"), "--serial", UINT32_MAX); }

int RunSlots(const ParsedArgs& args) {
  const int engine = OpenToken(args, PinUse::none);
  const int count = Crypt_Ctrl_Null(engine, CRYPT_CTRL_SLOT_COUNT);
  for (int index = 0; index < count; ++index) {
    char name[64] = {};
    const int written =
        Crypt_Ctrl_Args(engine, CRYPT_CTRL_TOKEN_NAME, index, reinterpret_cast<intptr_t>(name), sizeof name);
    std::cout << index << "  " << (written >= 0 ? std::string(name, static_cast<size_t>(written)) : "(unreadable)")
              << '\n';
  }
  if (count == 0) Warn("no slot holds a token");
  return 0;
}

int RunGenkey(const ParsedArgs& args) {
  const int engine = OpenToken(args, PinUse::required);
  const uint32_t serial = SerialOf(args);
  const std::string name = UserIdForLibrary(args.Required("name"));
  const uint32_t bits = args.Value("bits") ? ParseNumber(*args.Value("bits"), "--bits", 2048) : 1024;
  KeyHandle secret_key;
  KeyHandle public_key;
  const int result =
      Crypt_GenKey2(engine, serial, name.c_str(), secret_key.get(), public_key.get(), static_cast<int>(bits));
  secret_key.Forget();
  public_key.Forget();
  Check(result, "generating the key pair on the token");
  Report("key pair " + std::to_string(serial) + " generated on the token");
  return 0;
}

int RunExport(const ParsedArgs& args) {
  const int engine = OpenToken(args, PinUse::optional);
  KeyHandle public_key;
  public_key.Adopt(Crypt_OpenPublicKeyFromStore(engine, SerialOf(args), public_key.get()), "finding the public key");
  const std::string to = args.Required("to");
  WritePublicKey(to, public_key, nullptr);
  Report("public key " + KeyLabel(*public_key) + " written to '" + to + "'");
  return 0;
}

int RunImport(const ParsedArgs& args) {
  const int engine = OpenToken(args, PinUse::required);
  const uint32_t serial = args.Value("serial") ? SerialOf(args) : 0;
  const std::string& path = args.operands().front();
  Check(Crypt_ImportPublicKeyFromFile(engine, path.c_str(), serial, nullptr), "importing the public key");
  Report("public key imported from '" + path + "'");
  return 0;
}

// One line per key of a kind: the kind, the serial, the owner's name.
void ListKeys(int engine, int code, std::string_view kind) {
  std::vector<CryptKeyHandle> entries(256);
  const int listed = Check(Crypt_Ctrl_Args(engine, code, reinterpret_cast<intptr_t>(entries.data()),
                                           static_cast<intptr_t>(entries.size()), 0),
                           "listing the " + std::string(kind) + " keys");
  for (int i = 0; i < listed; ++i) {
    const CryptKeyHandle& entry = entries[static_cast<size_t>(i)];
    std::cout << kind << "  " << entry.serial << "  "
              << FromLibraryText(std::string(entry.name, strnlen(entry.name, sizeof entry.name))) << '\n';
  }
}

int RunKeys(const ParsedArgs& args) {
  RequireAtMostOne(args, {"secret", "public"});
  const int engine = OpenToken(args, PinUse::required);
  if (!args.Has("public")) ListKeys(engine, CRYPT_CTRL_LIST_SECRET_KEYS, "secret");
  if (!args.Has("secret")) ListKeys(engine, CRYPT_CTRL_LIST_PUBLIC_KEYS, "public");
  return 0;
}

int RunDelete(const ParsedArgs& args) {
  const int engine = OpenToken(args, PinUse::required);
  const uint32_t serial = SerialOf(args);
  Check(Crypt_Ctrl_Int(engine, CRYPT_CTRL_DELETE_KEY, static_cast<int>(serial)), "deleting the key's objects");
  Report("objects of key " + std::to_string(serial) + " deleted");
  return 0;
}

int RunDataRead(const ParsedArgs& args) {
  const int engine = OpenToken(args, PinUse::required);
  const std::string& label = args.operands().front();
  std::vector<char> value(64 * 1024);
  const int length =
      Check(Crypt_Ctrl_Args(engine, CRYPT_CTRL_READ_DATA, reinterpret_cast<intptr_t>(label.c_str()),
                            reinterpret_cast<intptr_t>(value.data()), static_cast<intptr_t>(value.size())),
            "reading the data object");
  std::cout.write(value.data(), length);
  return 0;
}

int RunDataWrite(const ParsedArgs& args) {
  const int engine = OpenToken(args, PinUse::required);
  const std::string& label = args.operands()[0];
  const std::string data = ReadFileBytes(args.operands()[1]);
  Check(Crypt_Ctrl_Args(engine, CRYPT_CTRL_WRITE_DATA, reinterpret_cast<intptr_t>(label.c_str()),
                        reinterpret_cast<intptr_t>(data.data()), LengthForLibrary(data, "the data")),
        "writing the data object");
  Report("data object '" + label + "' written");
  return 0;
}

int RunDataDelete(const ParsedArgs& args) {
  const int engine = OpenToken(args, PinUse::required);
  const std::string& label = args.operands().front();
  Check(Crypt_Ctrl_String(engine, CRYPT_CTRL_DELETE_DATA, label.c_str()), "deleting the data object");
  Report("data object '" + label + "' deleted");
  return 0;
}

Command TokenCommand(CommandSyntax syntax, PinUse pin, std::vector<OptionSyntax> extra,
                     std::function<int(const ParsedArgs&)> run) {
  syntax.options = Join({TokenOptions(pin), std::move(extra)});
  return {std::move(syntax), std::move(run)};
}

}  // namespace

std::vector<Command> TokenCommands() {
  return {
      TokenCommand({.name = "token slots",
                    .summary = "list the slots that hold a token: index, model\\label",
                    .description = "Lists the slots of the token module that hold a token."},
                   PinUse::none, {}, RunSlots),
      TokenCommand({.name = "token genkey",
                    .summary = "generate a key pair on a token",
                    .description = "Generates an RSA key pair on the token, labelled \"halcy\" and the serial;\n"
                                   "a pair of the same serial is replaced."},
                   PinUse::required,
                   Join({SerialOption("serial of the new key"),
                         {{"name", "NAME", "owner's name"}, {"bits", "N", "1024 (default) or 2048"}}}),
                   RunGenkey),
      TokenCommand({.name = "token export",
                    .summary = "write a token key's public half into a public key file",
                    .description = "Reads the public key of --serial from the token and writes it into --to;\n"
                                   "with a PIN option it logs in first (tokens that hide keys until then)."},
                   PinUse::optional,
                   Join({SerialOption("serial of the key"), {{"to", "FILE", "public key file to write into"}}}),
                   RunExport),
      TokenCommand({.name = "token import",
                    .operands = "PUBLIC_KEY_FILE",
                    .summary = "store a peer's public key on a token",
                    .description = "Stores a public key of the file on the token (objects of its serial are replaced).",
                    .min_operands = 1,
                    .max_operands = 1},
                   PinUse::required, SerialOption("serial of the key in the file (default: the first key)"), RunImport),
      TokenCommand({.name = "token keys",
                    .summary = "list the library's keys on a token: kind, serial, name",
                    .description = "Lists the secret keys on the token, then its public keys: the halves of its key\n"
                                   "pairs and the peers' keys imported with 'vesk token import'. One line a key:\n"
                                   "\"secret\" or \"public\", the serial, the owner's name."},
                   PinUse::required,
                   {{"secret", "", "list the secret keys only"}, {"public", "", "list the public keys only"}}, RunKeys),
      TokenCommand({.name = "token delete",
                    .summary = "delete every token object of a key serial",
                    .description = "Deletes every object labelled \"halcy\" and the serial."},
                   PinUse::required, SerialOption("serial of the key"), RunDelete),
      TokenCommand({.name = "token data-read",
                    .operands = "LABEL",
                    .summary = "write a token data object to stdout",
                    .description = "Writes the value of the data object LABEL to standard output.",
                    .min_operands = 1,
                    .max_operands = 1},
                   PinUse::required, {}, RunDataRead),
      TokenCommand({.name = "token data-write",
                    .operands = "LABEL FILE",
                    .summary = "store a file's bytes as a token data object",
                    .description = "Creates the data object LABEL from FILE, or sets its value.",
                    .min_operands = 2,
                    .max_operands = 2},
                   PinUse::required, {}, RunDataWrite),
      TokenCommand({.name = "token data-delete",
                    .operands = "LABEL",
                    .summary = "delete a token data object",
                    .description = "Deletes the data object LABEL.",
                    .min_operands = 1,
                    .max_operands = 1},
                   PinUse::required, {}, RunDataDelete),
  };
}

}  // namespace vesktool
