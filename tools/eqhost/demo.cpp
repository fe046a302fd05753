#include "tools/eqhost/demo.h"
#include "tools/eqhost/module_location.h"

#include <signal.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "platform/text/ansi_text.h"
#include "driver/gateway_driver/simple_crypt.h"
#include "platform/automation/activation.h"
#include "tools/eqhost/equipment_manager.h"
#include "tools/eqhost/json_variant.h"
#include "tools/eqhost/script.h"
#include "tools/eqhost/settings_store.h"
#include "tools/sale_world/sale_world.h"

namespace eqhost {

namespace {

// Pads the number to six places so that the times line up: 42 gives four spaces, then "42 ms".
std::string Milliseconds(std::chrono::milliseconds time) {
  char text[32];
  std::snprintf(text, sizeof text, "%6lld ms", static_cast<long long>(time.count()));
  return text;
}

}  // namespace

bool DemoStepRunner::Run() {
  const size_t count = steps_.size();
  for (size_t i = 0; i < count; ++i) {
    const Named& s = steps_[i];
    char number[64];
    std::snprintf(number, sizeof number, "[%2zu/%zu] ", i + 1, count);
    out_ << number << s.name << std::flush;
    const auto start = std::chrono::steady_clock::now();
    std::string note;
    std::string failure;
    try {
      note = s.step();
    } catch (const std::exception& e) {
      failure = e.what();
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    total_ += took;
    out_ << "  " << (failure.empty() ? "ok" : "FAILED") << "  " << Milliseconds(took);
    if (!failure.empty())
      out_ << "\n         " << failure;
    else if (!note.empty())
      out_ << "  " << note;
    out_ << std::endl;
    if (!failure.empty()) return false;
  }
  out_ << "all " << count << " steps done in " << Milliseconds(total_) << std::endl;
  return true;
}

// The sixteen titles in running order. RunDemo takes the first three and the last from here but
// spells out the driver calls between them itself, so a change to one of those has to be made in
// both places.
const std::vector<std::string>& DemoStepNames() {
  static const std::vector<std::string> names = {
      "make the point's and the gateway's keys (vesk)",
      "start gateway-emulator on loopback with the sample catalog",
      "register the driver",
      "Init",
      "Open",
      "SetSettings",
      "Enable",
      "GetServiceCodes",
      "GetServiceGroups",
      "GetServiceParams",
      "AuthorizeService",
      "GetAuthorizationStatus",
      "AddTemplate",
      "GetTemplates",
      "DeleteTemplate",
      "stop the emulator",
  };
  return names;
}

namespace {

// The point's codes and keys of the demonstration; the gateway emulator expects the same.
constexpr const char* kSubDealer = "5501";
constexpr const char* kAccessPoint = "7701";
constexpr const char* kOperator = "42";
constexpr uint32_t kPointKeySerial = 310001;
constexpr const char* kPointPassphrase = "демо-точка 7701";
constexpr const char* kDeviceID = "demo-terminal";
constexpr const char* kServiceCode = "101";
constexpr const char* kPhone = "+7(916)123-45-67";
// The customer's phone as the template service keys it: digits only.
constexpr const char* kCardholderPhone = "79161234567";

// The emulator's process id for the signal handler: it must not outlive the demo.
volatile sig_atomic_t gEmulatorPid = 0;

// Kills the emulator, then restores the default action and raises the signal again, so that the
// demo ends by that signal as its caller expects. The calls used here are allowed in a signal
// handler. Destructors do not run on this path, which is why the child is killed here.
void StopOnSignal(int signal) {
  const pid_t pid = gEmulatorPid;
  // A pid of 0 would send the signal to the demo's whole process group.
  if (pid > 0) ::kill(pid, SIGKILL);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Lays the signal handlers on for the demo's time and back off afterwards.
class SignalGuard {
 public:
  SignalGuard() {
    // Saved in the order of kSignals, because the destructor pairs the two by index.
    for (int s : kSignals) previous_.push_back(::signal(s, StopOnSignal));
  }
  ~SignalGuard() {
    for (size_t i = 0; i < std::size(kSignals); ++i) ::signal(kSignals[i], previous_[i]);
  }

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  std::vector<void (*)(int)> previous_;
};

// The driver's answer as the demo needs it: its OutData, or a failure with the driver's text.
Json Expect(const Json& line) {
  // A missing "ok" counts as a failure.
  if (line.value("ok", false)) return line["out"];
  // Prefers the error text, and otherwise shows the whole OutData.
  std::string text = line.contains("error") ? line["error"].get<std::string>() : line["out"].dump();
  throw std::runtime_error(line["call"].get<std::string>() + " answered false: " + text);
}

// Counts the entries of a group table with all their nested groups. The table is stored by rows,
// so rows[0] has one cell for each entry and rows[3][k] holds the group nested under entry k. Two
// entries, the first with a nested table of three, give 2 + 3 = 5.
size_t GroupCount(const Json& groups) {
  // A cell that is no table ends the recursion.
  if (!groups.is_object() || !groups.contains("2d")) return 0;
  const Json& rows = groups["2d"];
  if (rows.size() < 4) return 0;
  size_t count = 0;
  for (size_t k = 0; k < rows[0].size(); ++k) {
    ++count;
    count += GroupCount(rows[3][k]);
  }
  return count;
}

std::string Money(double amount) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", amount);
  return text;
}

}  // namespace

// The sale the demo makes, one member a step; the steps share the driver, the host's session
// and what earlier steps answered.
class DemoSale {
 public:
  DemoSale(sale_world::SaleWorld& world, std::string bin) : world_(world), bin_(std::move(bin)) {}
  ~DemoSale() { gEmulatorPid = 0; }
  DemoSale(const DemoSale&) = delete;
  DemoSale& operator=(const DemoSale&) = delete;

  void AddSteps(DemoStepRunner& runner) {
    const auto& names = DemoStepNames();
    const std::vector<std::string (DemoSale::*)()> steps = {
        &DemoSale::MakeKeys,      &DemoSale::StartEmulator, &DemoSale::RegisterDriver, &DemoSale::Init,
        &DemoSale::Open,          &DemoSale::SetSettings,   &DemoSale::Enable,         &DemoSale::ServiceCodes,
        &DemoSale::ServiceGroups, &DemoSale::ServiceParams, &DemoSale::Authorize,      &DemoSale::AuthorizationStatus,
        &DemoSale::AddTemplate,   &DemoSale::Templates,     &DemoSale::DeleteTemplate, &DemoSale::StopEmulator,
    };
    for (size_t i = 0; i < steps.size(); ++i) runner.Add(names[i], [this, step = steps[i]] { return (this->*step)(); });
  }

  const Json& authorized() const { return authorized_; }
  std::string Events() const { return events_.str(); }

 private:
  Json Call(const std::string& name, const std::string& inData) {
    return Expect(session_->Call(name, inData.empty() ? std::nullopt : std::optional<Json>(Json::parse(inData))));
  }

  std::string MakeKeys() {
    world_.MakePointKey();
    return std::string("point key ") + std::to_string(kPointKeySerial) +
           " (1024 bits); the gateway emulator makes its own";
  }

  std::string StartEmulator() {
    world_.StartEmulator();
    gEmulatorPid = world_.emulator().pid();
    const Json& ready = world_.ready();
    return "HTTPS :" + std::to_string(ready["https_port"].get<int>()) +
           ", HTTP :" + std::to_string(ready["http_port"].get<int>()) + ", gateway key " +
           std::to_string(ready["gateway_key_serial"].get<long long>());
  }

  std::string RegisterDriver() {
    world_.RegisterDriver(BesideOrInstalled(bin_, HALCYRA_BIN_TO_MODULEDIR, "st_halcyrav41.so"));
    driver_ = automation::CreateObjectByName("oktalEq.Halcyrav41");
    auto manager =
        automation::CreateObject<EquipmentManager>(config_, events_, noInput_, EquipmentManager::DialogMode::Script);
    session_ = std::make_unique<ScriptSession>(driver_, manager, SettingsStore(config_.SettingsFolder()), events_, 0);
    return std::string("oktalEq.Halcyrav41 created by its ProgID");
  }

  std::string Init() {
    Call("Init", "");
    return std::string();
  }

  std::string Open() {
    Call("Open", std::string("\"") + kDeviceID + "\"");
    return std::string(kDeviceID);
  }

  std::string SetSettings() {
    const std::string scrambled = halcyra::Scramble(halcyra::ToAnsi(kPointPassphrase).bytes(), true);
    Json settings = {
        {"2d",
         {{"AccessPointCode", "SubDealerCode", "OperatorCode", "SecretKeyPassphrase", "OpenKeySerial",
           "SecretKeySerial", "UpdateProviders"},
          {kAccessPoint, kSubDealer, kOperator, scrambled, world_.ready()["gateway_key_serial"].get<int32_t>(),
           static_cast<int32_t>(kPointKeySerial), true}}}};
    Expect(session_->Call("SetSettings", Json::array({settings})));
    return std::string("AP ") + kAccessPoint + ", SD " + kSubDealer + ", OP " + kOperator;
  }

  std::string Enable() {
    Call("Enable", "");
    return std::string("point information and catalog loaded");
  }

  std::string ServiceCodes() {
    const Json codes = Call("GetServiceCodes", "");
    const Json& rows = codes[0]["2d"];
    return std::to_string(rows[0].size()) + " providers";
  }

  std::string ServiceGroups() {
    const Json groups = Call("GetServiceGroups", "");
    return std::to_string(GroupCount(groups[0])) + " categories and entries";
  }

  std::string ServiceParams() {
    const Json params = Call("GetServiceParams", std::string("[\"") + kServiceCode + "\"]");
    const Json& rows = params[0]["2d"];
    std::string fields;
    for (const Json& id : rows[0]) fields += (fields.empty() ? "" : ", ") + id.get<std::string>();
    return std::string("provider ") + kServiceCode + ": " + fields;
  }

  std::string Authorize() {
    authorized_ = Call("AuthorizeService", std::string("[\"") + kServiceCode + "\", 100, 100, 102, " + params2d_ + "]");
    return "session " + authorized_[0].get<std::string>() + ", " + Money(100) + " to the account, " + Money(102) +
           " taken";
  }

  std::string AuthorizationStatus() {
    const Json status = Call("GetAuthorizationStatus", std::string("[\"") + kServiceCode + "\", \"" +
                                                           authorized_[0].get<std::string>() + "\", \"\"]");
    return status.dump();
  }

  std::string AddTemplate() {
    const Json added = Call("AddTemplate", std::string("[\"") + kCardholderPhone + "\", \"" + kServiceCode +
                                               "\", \"Мой телефон\", " + params2d_ + "]");
    templateId_ = added[0].is_string() ? added[0].get<std::string>() : added[0].dump();
    return "template " + templateId_;
  }

  std::string Templates() {
    const Json list = Call("GetTemplates", std::string("[\"") + kCardholderPhone + "\"]");
    const Json& rows = list[0]["2d"];
    return std::to_string(rows.empty() ? 0 : rows[0].size()) + " template(s)";
  }

  std::string DeleteTemplate() {
    Call("DeleteTemplate", std::string("[\"") + kCardholderPhone + "\", \"" + templateId_ + "\"]");
    return "template " + templateId_ + " deleted";
  }

  std::string StopEmulator() {
    session_.reset();
    driver_ = automation::DispatchPtr();
    world_.StopEmulator();
    gEmulatorPid = 0;
    return std::string();
  }

  sale_world::SaleWorld& world_;
  const std::string bin_;
  const std::string params2d_ = std::string(R"({"2d": [["PHONE"], [")") + kPhone + R"("]]})";
  automation::DispatchPtr driver_;
  std::unique_ptr<ScriptSession> session_;
  std::istringstream noInput_;
  std::ostringstream events_;
  HostConfig config_{(world_.root() / "eqhost").string(), "ru"};
  Json authorized_;
  std::string templateId_;
};

// The demo's private world, all of it under one temporary folder that goes when the demo ends.
sale_world::SaleWorldSetup DemoWorldSetup(const std::string& bin) {
  return {.programs = bin,
          .prefix = "eqhost-demo",
          .point = {.subDealer = kSubDealer,
                    .accessPoint = kAccessPoint,
                    .operatorCode = kOperator,
                    .keySerial = kPointKeySerial,
                    .keyUserId = std::string("POINT ") + kAccessPoint,
                    .keyBits = 1024,
                    .passphrase = kPointPassphrase},
          // Provider 202 names its own receipt template; the driver looks for it in the data folder.
          .dataFiles = {BesideOrInstalled(bin, HALCYRA_BIN_TO_SHAREDIR, "sample") / "receipt_vodokanal.xml"}};
}

void PrintReceipt(std::ostream& out, const Json& authorized) {
  if (authorized.is_null() || authorized.size() <= 3) return;
  std::string receipt = authorized[3].get<std::string>();
  std::erase(receipt, '\r');
  out << "\nThe customer's receipt:\n"
      << "------------------------------------------\n"
      << receipt << (receipt.ends_with('\n') ? "" : "\n") << "------------------------------------------\n";
}

int RunDemo(std::ostream& out, std::ostream& err) {
  out << "eqhost demo: a service sold end to end against a local gateway emulator, offline, in a\n"
         "temporary data folder.\n\n";
  try {
    const SignalGuard signals;
    const std::string bin = ProgramFolder();
    // The world outlives the sale: once the driver is released, the world unloads its module while
    // the data folder its stop log goes to still exists.
    sale_world::SaleWorld world(DemoWorldSetup(bin));
    DemoSale sale(world, bin);
    DemoStepRunner runner(out);
    sale.AddSteps(runner);
    const bool ok = runner.Run();
    PrintReceipt(out, sale.authorized());
    if (ok) return 0;
    const std::string log = sale.Events();
    if (!log.empty()) err << "eqhost demo: the driver's events and log lines:\n" << log;
    err << "eqhost demo: failed" << std::endl;
    return 1;
  } catch (const std::exception& e) {
    err << "eqhost demo: " << e.what() << std::endl;
    return 1;
  }
}

}  // namespace eqhost
