/*
 * Answers the calls a driver makes back into the host through late binding. A method name becomes
 * a position in one fixed list, Invoke turns that position back into the name, and a chain of name
 * comparisons produces the reply while echoing the call to the report stream. Dialogs take a
 * queued answer or a typed line, by the mode fixed at construction, and fall back to a default.
 * Standard exceptions raised while answering stop in Invoke, which turns them into exception
 * information and a failure code.
 */
#include "tools/eqhost/equipment_manager.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <istream>
#include <ostream>

#include "platform/automation/errors.h"
#include "tools/eqhost/json_variant.h"

namespace eqhost {

using namespace automation;

namespace {

// "MessageDlg" without an answer: the first button, as a user pressing Enter would.
constexpr int32_t kDefaultMessageAnswer = 1;

// A missing argument reads as empty text, so the branches of Answer need no count check before
// they print. A value whose text conversion throws AutomationError is shown as JSON instead.
std::string Arg(const std::vector<Variant>& args, size_t i) {
  if (i >= args.size()) return {};
  try {
    return args[i].ToText();
  } catch (const AutomationError&) {
    return JsonLine(VariantToJson(args[i]));
  }
}

// JSON quoting escapes line breaks and quotes inside the text, so one event stays on one line of
// the report.
std::string Quoted(const std::string& text) { return JsonLine(Json(text)); }

// Turns terminal echo off while a password is typed.
class EchoOff {
 public:
  explicit EchoOff(bool active) {
    // Without a terminal, or when its state cannot be read, restore_ stays false and the
    // destructor leaves the terminal alone.
    if (!active || !::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios quiet = saved_;
    // ECHO is the one flag cleared: line editing and the interrupt keys go on working while the
    // password is typed.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    restore_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
  }
  ~EchoOff() {
    // Being in the destructor, this also runs when the read throws; otherwise the terminal would
    // stay silent after eqhost ends.
    if (restore_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }

 private:
  termios saved_{};
  bool restore_ = false;
};

}  // namespace

std::string DefaultHome() {
  // An empty variable counts as unset. The two fallbacks below must be absolute paths, so a
  // relative XDG_CONFIG_HOME is passed over in favour of HOME.
  if (const char* home = std::getenv("EQHOST_HOME"); home && home[0] != '\0') return home;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
    return std::string(config) + "/eqhost";
  }
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.config/eqhost";
  // The last resort is relative, so the folder then depends on the directory eqhost was started
  // in.
  return ".eqhost";
}

EquipmentManager::EquipmentManager(HostConfig config, std::ostream& report, std::istream& input, DialogMode mode)
    : config_(std::move(config)), report_(report), input_(input), mode_(mode) {}

const std::vector<std::string>& EquipmentManager::MethodNames() {
  // The position of a name is its dispatch identifier: "MessageDlg" is 5. GetIDsOfNames and Invoke
  // both rely on this order, and a name added here also needs a branch in Answer, which otherwise
  // returns false for it.
  static const std::vector<std::string> names = {"GetAppProperty", "DataEvent",  "ErrorEvent", "TaskState",
                                                 "InputDataDlg",   "MessageDlg", "WriteLog"};
  return names;
}

std::map<std::string, std::string> EquipmentManager::AppProperties() const {
  return {{"ModelsFolder", config_.ModelsFolder()},
          {"DevicesFolder", config_.DevicesFolder()},
          {"Language", config_.language}};
}

HRESULT EquipmentManager::GetTypeInfoCount(uint32_t* count) {
  // A count of zero tells callers that there is no type information, in agreement with
  // GetTypeInfo, which clears the pointer and answers E_NOTIMPL.
  if (!count) return E_INVALIDARG;
  *count = 0;
  return S_OK;
}

HRESULT EquipmentManager::GetTypeInfo(uint32_t, LCID, ITypeInfo** typeInfo) {
  if (typeInfo) *typeInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT EquipmentManager::GetIDsOfNames(const Guid&, const char* const* names, uint32_t count, LCID, DISPID* dispIds) {
  if (!names || !dispIds || count == 0 || !names[0]) return E_INVALIDARG;
  const std::string name(names[0]);
  const auto& known = MethodNames();
  // Letter case is ignored, so "messagedlg" finds position 5. The comparison takes both ends of
  // both texts, so a mere prefix of a name does not match.
  const auto it = std::ranges::find_if(known, [&](const std::string& k) {
    return std::equal(k.begin(), k.end(), name.begin(), name.end(),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
  });
  dispIds[0] = it == known.end() ? DISPID_UNKNOWN : static_cast<DISPID>(it - known.begin());
  return it == known.end() ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT EquipmentManager::Invoke(DISPID dispId, const Guid&, LCID, uint16_t flags, DISPPARAMS* params, Variant* result,
                                 EXCEPINFO* excepInfo, uint32_t*) {
  const auto& known = MethodNames();
  // Identifiers come from the caller and index the name list, so both ends are checked; the
  // negative test must come before the cast to an unsigned size.
  if (dispId < 0 || static_cast<size_t>(dispId) >= known.size()) return DISP_E_MEMBERNOTFOUND;
  if (!(flags & DISPATCH_METHOD)) return E_FAIL;
  if (!params || (params->cArgs > 0 && !params->rgvarg)) return E_INVALIDARG;
  std::vector<Variant> args;
  // rgvarg holds the arguments last first, so reading it backwards gives call order: with three
  // arguments the entries 2, 1, 0 are read. The countdown form ends correctly for zero arguments
  // although the index is unsigned.
  for (uint32_t i = params->cArgs; i-- > 0;) args.push_back(params->rgvarg[i].Value());
  try {
    Variant answer = Answer(known[static_cast<size_t>(dispId)], args, *params);
    // The caller may pass no result when it has no use for the answer.
    if (result) *result = std::move(answer);
    return S_OK;
  } catch (const std::exception& e) {
    if (excepInfo) {
      *excepInfo = EXCEPINFO{};
      excepInfo->scode = E_FAIL;
      excepInfo->bstrSource = "eqhost";
      excepInfo->bstrDescription = e.what();
    }
    return DISP_E_EXCEPTION;
  }
}

// Works on two views of the same call: `args` holds the values in call order for reading, while
// `params` keeps the caller's own reversed entries, needed to write through a reference.
Variant EquipmentManager::Answer(const std::string& method, const std::vector<Variant>& args, DISPPARAMS& params) {
  const std::string device = Arg(args, 0);
  if (method == "GetAppProperty") {
    const auto properties = AppProperties();
    const auto it = properties.find(Arg(args, 1));
    // The value goes into the third argument, which the driver passes by reference.
    if (it == properties.end() || params.cArgs < 3 || !params.rgvarg[params.cArgs - 3].IsByRef()) return Variant(false);
    params.rgvarg[params.cArgs - 3].SetReferenced(Variant(it->second));
    return Variant(true);
  }
  if (method == "DataEvent" || method == "ErrorEvent") {
    report_ << "eqhost: " << method << " device=" << Quoted(device) << " name=" << Quoted(Arg(args, 1))
            << " data=" << Quoted(Arg(args, 2));
    if (args.size() > 3 && !args[3].IsEmpty()) report_ << " extra=" << JsonLine(VariantToJson(args[3]));
    report_ << std::endl;
    return Variant(true);
  }
  if (method == "TaskState") {
    report_ << "eqhost: TaskState device=" << Quoted(device) << " percent=" << Arg(args, 1)
            << " description=" << Quoted(Arg(args, 2)) << std::endl;
    return Variant(true);
  }
  if (method == "WriteLog") {
    report_ << "eqhost: WriteLog device=" << Quoted(device) << " name=" << Quoted(Arg(args, 1))
            << " text=" << Quoted(Arg(args, 2)) << " type=" << Arg(args, 3) << std::endl;
    return Variant(true);
  }
  if (method == "InputDataDlg") {
    // device, caption, default data, description, mask, password, time-out
    const std::string defaultData = Arg(args, 2);
    report_ << "eqhost: InputDataDlg device=" << Quoted(device) << " caption=" << Quoted(Arg(args, 1))
            << " description=" << Quoted(Arg(args, 3)) << " default=" << Quoted(defaultData) << std::endl;
    if (mode_ == DialogMode::Script) {
      if (answers_.empty()) return Variant(defaultData);
      // Answers leave the queue in the order they were queued, one for each dialog, and both kinds
      // of dialog draw on the same queue.
      Variant answer = std::move(answers_.front());
      answers_.pop_front();
      return Variant(answer.ToText());
    }
    // A missing or non-numeric sixth argument means an ordinary prompt with echo.
    const bool password = args.size() > 5 && args[5].IsNumeric() && args[5].ToBool();
    std::string line =
        AskLine(Arg(args, 1) + (defaultData.empty() || password ? "" : " [" + defaultData + "]"), password);
    // An empty line and the end of input look alike here, and both accept the default.
    return Variant(line.empty() ? defaultData : line);
  }
  if (method == "MessageDlg") {
    // device, text, type, buttons, time-out
    report_ << "eqhost: MessageDlg device=" << Quoted(device) << " text=" << Quoted(Arg(args, 1))
            << " type=" << Arg(args, 2) << " buttons=" << Arg(args, 3) << std::endl;
    if (mode_ == DialogMode::Script) {
      if (answers_.empty()) return Variant(kDefaultMessageAnswer);
      Variant answer = std::move(answers_.front());
      answers_.pop_front();
      return Variant(answer.ToInt32());
    }
    const std::string line = AskLine("button number [1]", false);
    if (line.empty()) return Variant(kDefaultMessageAnswer);
    // The line goes through a text variant to be converted to a number; a conversion that throws
    // reaches the driver through Invoke as an exception.
    return Variant(Variant(line).ToInt32());
  }
  return Variant(false);
}

std::string EquipmentManager::AskLine(const std::string& prompt, bool password) {
  // The prompt has no line break, so it is flushed to be visible before the read blocks.
  report_ << prompt << ": " << std::flush;
  std::string line;
  {
    // The inner block ends the silence right after the read, before anything else is printed.
    const EchoOff quiet(password);
    std::getline(input_, line);
  }
  // With echo off the user's Enter did not move the cursor, so the line break is written here.
  if (password) report_ << std::endl;
  return line;
}

}  // namespace eqhost
