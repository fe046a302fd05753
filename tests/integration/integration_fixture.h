#pragma once
// What the driver's integration tests share: the gateway emulator started for the point of the
// tests, one driver object created by its ProgID as eqhost does with its script session, and
// starting a program and waiting for it.
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text/ansi_text.h"
#include "driver/gateway_driver/simple_crypt.h"
#include "platform/automation/activation.h"
#include "tests/support/running_emulator.h"
#include "tools/eqhost/equipment_manager.h"
#include "tools/eqhost/json_variant.h"
#include "tools/eqhost/script.h"
#include "tools/eqhost/settings_store.h"

extern char** environ;

namespace integration {

namespace fs = std::filesystem;
using eqhost::Json;

// The passphrase of the point's key; the folder of the built modules and programs.
inline constexpr const char* kPassphrase = "ключ точки";
inline const std::string kBin = BIN_FOLDER;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline pid_t Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start " + args[0]);
  }
  return pid;
}

inline int WaitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The gateway emulator with the point's public key and a generated 512-bit key of its own, its
// state and request log in `folder`; `extra` options are added.
class Emulator : public halcyra::test::RunningEmulator {
 public:
  explicit Emulator(const fs::path& folder, const std::vector<std::string>& extra = {})
      : RunningEmulator({.args = Args(folder, extra), .folder = folder, .program = kBin + "/gateway-emulator"}) {}

 private:
  static std::vector<std::string> Args(const fs::path& folder, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"--sd",
                                     "15",
                                     "--ap",
                                     "512",
                                     "--op",
                                     "9",
                                     "--point-public-key",
                                     (folder / "point-public.key").string(),
                                     "--log",
                                     (folder / "requests.jsonl").string()};
    if (std::find(extra.begin(), extra.end(), "--gateway-secret-key") == extra.end()) {
      args.insert(args.end(), {"--key-bits", "512"});
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
};

// A point that sells against the emulator, all of it in `root`: the environment of the driver
// (data root, class registry, short time-outs, no proxy), the point's key made by vesk, the
// emulator with the gateway's key in the driver's pubkeys.key, and a receipt template.
class SalePoint {
 public:
  explicit SalePoint(const fs::path& root) {
    Set("HALCYRA_DATA_ROOT", (root / "data").string());
    Set("AUTOMATION_CLASS_REGISTRY", (root / "classes.reg").string());
    Set("HALCYRA_HTTP_RECEIVE_TIMEOUT", "2");
    Set("HALCYRA_HTTP_CONNECT_TIMEOUT", "5");
    Set("no_proxy", "127.0.0.1,localhost");
    Set("NO_PROXY", "127.0.0.1,localhost");
    Set("VESK_TEST_PASSPHRASE", kPassphrase);
    const fs::path data = root / "data" / "st_halcyra";
    fs::create_directories(data);
    if (WaitFor(Spawn({kBin + "/vesk", "genkey", "--serial", "1001", "--user-id", "Point", "--bits", "512",
                       "--secret-out", (data / "secret.key").string(), "--public-out",
                       (root / "point-public.key").string(), "--new-passphrase-env", "VESK_TEST_PASSPHRASE"})) != 0) {
      throw std::runtime_error("vesk genkey failed");
    }
    emulator_ = std::make_unique<Emulator>(root);
    for (const auto& [name, value] : emulator_->ready()["environment"].items()) Set(name, value.get<std::string>());
    fs::copy_file(emulator_->ready()["gateway_public_key"].get<std::string>(), data / "pubkeys.key");
    fs::copy_file(kBin + "/sample/receipt_vodokanal.xml", data / "receipt_vodokanal.xml");
  }
  ~SalePoint() {
    emulator_.reset();
    env_.clear();
  }

  Emulator& emulator() { return *emulator_; }
  int32_t GatewaySerial() const { return emulator_->ready()["gateway_key_serial"].get<int32_t>(); }

 private:
  void Set(const std::string& name, const std::string& value) {
    env_.push_back(std::make_unique<halcyra::test::ScopedEnvironment>(name, value));
  }

  std::vector<std::unique_ptr<halcyra::test::ScopedEnvironment>> env_;
  std::unique_ptr<Emulator> emulator_;
};

// One driver object as eqhost makes it, with its script session.
class Driver {
 public:
  explicit Driver(const fs::path& home) : config_{home.string(), "ru"} {
    driver_ = automation::CreateObjectByName("oktalEq.Halcyrav41");
    auto manager = automation::CreateObject<eqhost::EquipmentManager>(config_, events_, input_,
                                                                      eqhost::EquipmentManager::DialogMode::Script);
    session_ = std::make_unique<eqhost::ScriptSession>(driver_, manager,
                                                       eqhost::SettingsStore(config_.SettingsFolder()), events_, 0);
  }
  // The driver object itself, for a host that hands it values the session's JSON would copy.
  automation::IDispatch& Object() { return *driver_; }
  Json Call(const std::string& name, const std::string& inData = "") {
    return session_->Call(name, inData.empty() ? std::nullopt : std::optional<Json>(Json::parse(inData)));
  }
  // Init, Open, SetSettings for the emulator's point; then Enable when asked.
  void Prepare(int32_t gatewaySerial, const std::string& id, bool enable = true) {
    ASSERT_TRUE(Call("Init")["ok"]);
    ASSERT_TRUE(Call("Open", "\"" + id + "\"")["ok"]);
    const std::string scrambled = halcyra::Scramble(halcyra::ToAnsi(kPassphrase).bytes(), true);
    Json settings = {{"2d",
                      {{"AccessPointCode", "SubDealerCode", "OperatorCode", "SecretKeyPassphrase", "OpenKeySerial"},
                       {"512", "15", "9", scrambled, gatewaySerial}}}};
    ASSERT_TRUE(session_->Call("SetSettings", Json::array({settings}))["ok"]);
    if (enable) {
      const Json line = Call("Enable");
      ASSERT_TRUE(line["ok"]) << line.dump();
    }
  }

 private:
  eqhost::HostConfig config_;
  std::ostringstream events_;
  std::istringstream input_;
  automation::DispatchPtr driver_;
  std::unique_ptr<eqhost::ScriptSession> session_;
};

}  // namespace integration
