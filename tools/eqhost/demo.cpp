#include "tools/eqhost/demo.h"
#include "tools/eqhost/module_location.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

#include "platform/text/ansi_text.h"
#include "driver/gateway_driver/simple_crypt.h"
#include "platform/automation/activation.h"
#include "platform/automation/class_registry.h"
#include "platform/automation/errors.h"
#include "tools/eqhost/equipment_manager.h"
#include "tools/eqhost/json_variant.h"
#include "tools/eqhost/script.h"
#include "tools/eqhost/settings_store.h"

namespace eqhost {

namespace {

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

namespace fs = std::filesystem;

// The point's codes and keys of the demonstration; the gateway emulator expects the same.
constexpr const char* kSubDealer = "5501";
constexpr const char* kAccessPoint = "7701";
constexpr const char* kOperator = "42";
constexpr uint32_t kPointKeySerial = 310001;
constexpr const char* kPointPassphrase = "демо-точка 7701";
constexpr const char* kPassphraseVariable = "EQHOST_DEMO_PASSPHRASE";
constexpr const char* kDeviceID = "demo-terminal";
constexpr const char* kServiceCode = "101";
constexpr const char* kPhone = "+7(916)123-45-67";
// The customer's phone as the template service keys it: digits only.
constexpr const char* kCardholderPhone = "79161234567";

// The emulator's process id for the signal handler: it must not outlive the demo.
volatile sig_atomic_t gEmulatorPid = 0;

void StopOnSignal(int signal) {
  const pid_t pid = gEmulatorPid;
  if (pid > 0) ::kill(pid, SIGKILL);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Starts `args` with its output in `log`; the child dies with this process.
pid_t Start(const std::vector<std::string>& args, const fs::path& log) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (std::string& arg : copy) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::dup2(fd, STDOUT_FILENO);
      ::dup2(fd, STDERR_FILENO);
    }
    if (null >= 0) ::dup2(null, STDIN_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The last lines of a child's log, for a failure message.
std::string Tail(const fs::path& log) {
  std::string text = ReadFile(log);
  if (text.size() > 600) text = "..." + text.substr(text.size() - 600);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The demo's private world: data folder, class registry, eqhost home and the emulator's
// state, all under one temporary folder that goes when the demo ends.
class DemoWorld {
 public:
  DemoWorld() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/eqhost-demo-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    root_ = pattern;
  }
  ~DemoWorld() {
    StopEmulator();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  DemoWorld(const DemoWorld&) = delete;
  DemoWorld& operator=(const DemoWorld&) = delete;

  const fs::path& root() const { return root_; }
  fs::path DataFolder() const { return root_ / "data" / "st_halcyra"; }

  void StartEmulator(const std::vector<std::string>& args) {
    emulator_ = Start(args, root_ / "gateway-emulator.log");
    gEmulatorPid = emulator_;
  }
  // True once the ready file is whole; false when the emulator ended first.
  bool WaitReady(std::chrono::seconds limit) {
    const fs::path file = root_ / "gateway" / "ready.json";
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (::waitpid(emulator_, &status, WNOHANG) == emulator_) {
        emulator_ = 0;
        gEmulatorPid = 0;
        return false;
      }
      if (fs::exists(file)) {
        try {
          ready_ = Json::parse(ReadFile(file));
          return true;
        } catch (const std::exception&) {
          // written as we read: try again
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  const Json& ready() const { return ready_; }
  std::string EmulatorLog() const { return Tail(root_ / "gateway-emulator.log"); }

  void StopEmulator() {
    if (emulator_ <= 0) return;
    ::kill(emulator_, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (::waitpid(emulator_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        ::kill(emulator_, SIGKILL);
        Wait(emulator_);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    emulator_ = 0;
    gEmulatorPid = 0;
  }

 private:
  fs::path root_;
  pid_t emulator_ = 0;
  Json ready_;
};

// Lays the signal handlers on for the demo's time and back off afterwards.
class SignalGuard {
 public:
  SignalGuard() {
    for (int s : kSignals) previous_.push_back(::signal(s, StopOnSignal));
  }
  ~SignalGuard() {
    for (size_t i = 0; i < std::size(kSignals); ++i) ::signal(kSignals[i], previous_[i]);
  }

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  std::vector<void (*)(int)> previous_;
};

void SetEnvironment(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

// The driver's answer as the demo needs it: its OutData, or a failure with the driver's text.
Json Expect(const Json& line) {
  if (line.value("ok", false)) return line["out"];
  std::string text = line.contains("error") ? line["error"].get<std::string>() : line["out"].dump();
  throw std::runtime_error(line["call"].get<std::string>() + " answered false: " + text);
}

size_t GroupCount(const Json& groups) {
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

struct UnloadModulesBeforeTheWorldGoes {
  ~UnloadModulesBeforeTheWorldGoes() { automation::FreeUnusedLibraries(); }
};

// The sale the demo makes, one member a step; the steps share the driver, the host's session
// and what earlier steps answered.
class DemoSale {
 public:
  DemoSale(DemoWorld& world, std::string bin) : world_(world), bin_(std::move(bin)), keys_(world.root() / "keys") {}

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
    fs::create_directories(keys_);
    fs::create_directories(world_.DataFolder());
    SetEnvironment(kPassphraseVariable, kPointPassphrase);
    const fs::path log = world_.root() / "vesk.log";
    const int status = Wait(Start({bin_ + "/vesk", "genkey", "--serial", std::to_string(kPointKeySerial), "--user-id",
                                   std::string("POINT ") + kAccessPoint, "--bits", "1024", "--secret-out",
                                   (world_.DataFolder() / "secret.key").string(), "--public-out",
                                   (keys_ / "point-public.key").string(), "--new-passphrase-env", kPassphraseVariable},
                                  log));
    ::unsetenv(kPassphraseVariable);
    if (status != 0) throw std::runtime_error("vesk genkey failed: " + Tail(log));
    return std::string("point key ") + std::to_string(kPointKeySerial) +
           " (1024 bits); the gateway emulator makes its own";
  }

  std::string StartEmulator() {
    world_.StartEmulator({bin_ + "/gateway-emulator", "--sd", kSubDealer, "--ap", kAccessPoint, "--op", kOperator,
                          "--point-public-key", (keys_ / "point-public.key").string(), "--state-dir",
                          (world_.root() / "gateway").string(), "--log", (world_.root() / "requests.jsonl").string()});
    if (!world_.WaitReady(std::chrono::seconds(60))) {
      throw std::runtime_error("the emulator did not get ready: " + world_.EmulatorLog());
    }
    const Json& ready = world_.ready();
    for (const auto& [name, value] : ready["environment"].items())
      SetEnvironment(name.c_str(), value.get<std::string>());
    fs::copy_file(ready["gateway_public_key"].get<std::string>(), world_.DataFolder() / "pubkeys.key",
                  fs::copy_options::overwrite_existing);
    // Provider 202 names its own receipt template; the driver looks for it in the data folder.
    fs::copy_file(BesideOrInstalled(bin_, HALCYRA_BIN_TO_SHAREDIR, "sample") / "receipt_vodokanal.xml",
                  world_.DataFolder() / "receipt_vodokanal.xml", fs::copy_options::overwrite_existing);
    return "HTTPS :" + std::to_string(ready["https_port"].get<int>()) +
           ", HTTP :" + std::to_string(ready["http_port"].get<int>()) + ", gateway key " +
           std::to_string(ready["gateway_key_serial"].get<long long>());
  }

  std::string RegisterDriver() {
    const automation::ServerModule module(
        BesideOrInstalled(bin_, HALCYRA_BIN_TO_MODULEDIR, "st_halcyrav41.so").string());
    if (automation::Failed(module.RegisterServer())) throw std::runtime_error("DllRegisterServer failed");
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
    return std::string();
  }

  DemoWorld& world_;
  const std::string bin_;
  const fs::path keys_;
  const std::string params2d_ = std::string(R"({"2d": [["PHONE"], [")") + kPhone + R"("]]})";
  automation::DispatchPtr driver_;
  std::unique_ptr<ScriptSession> session_;
  std::istringstream noInput_;
  std::ostringstream events_;
  HostConfig config_{(world_.root() / "eqhost").string(), "ru"};
  Json authorized_;
  std::string templateId_;
};

// The demo's private environment: the world's folders, and no proxy for the loopback gateway.
void SetDemoEnvironment(const DemoWorld& world) {
  SetEnvironment("HALCYRA_DATA_ROOT", (world.root() / "data").string());
  SetEnvironment("AUTOMATION_CLASS_REGISTRY", (world.root() / "classes.reg").string());
  SetEnvironment("EQHOST_HOME", (world.root() / "eqhost").string());
  SetEnvironment("no_proxy", "127.0.0.1,localhost");
  SetEnvironment("NO_PROXY", "127.0.0.1,localhost");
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
    DemoWorld world;
    // Declared after the world and before the driver: once the driver is released, the module is
    // unloaded here, while the data folder its stop log goes to still exists.
    const UnloadModulesBeforeTheWorldGoes unloadModules;
    SetDemoEnvironment(world);
    DemoSale sale(world, ProgramFolder());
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
