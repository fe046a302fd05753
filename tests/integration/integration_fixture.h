#pragma once
// What the driver's integration tests share: the sale world built for the point of the tests,
// and one driver object created by its ProgID as eqhost does with its script session.
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text/ansi_text.h"
#include "driver/gateway_driver/simple_crypt.h"
#include "platform/automation/activation.h"
#include "tests/support/running_emulator.h"
#include "tools/sale_world/sale_world.h"
#include "tools/eqhost/equipment_manager.h"
#include "tools/eqhost/json_variant.h"
#include "tools/eqhost/script.h"
#include "tools/eqhost/settings_store.h"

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

// The sale world of the tests, all of it in a temporary folder: the point 15/512/9 with a 512-bit
// key made by vesk, the emulator with a generated 512-bit key of its own (`emulatorOptions` are
// added), short time-outs, and a receipt template in the data folder.
inline sale_world::SaleWorldSetup TestWorldSetup(const std::string& passphrase = kPassphrase,
                                                 std::vector<std::string> emulatorOptions = {"--key-bits", "512"}) {
  return {.programs = kBin,
          .prefix = "halcyra-integration",
          .point = {.passphrase = passphrase},
          .emulatorOptions = std::move(emulatorOptions),
          .dataFiles = {kBin + "/sample/receipt_vodokanal.xml"},
          .environment = {{"HALCYRA_HTTP_RECEIVE_TIMEOUT", "2"}, {"HALCYRA_HTTP_CONNECT_TIMEOUT", "5"}}};
}

// A point that sells against the emulator: the test world built, the driver module registered.
class SalePoint {
 public:
  explicit SalePoint(const fs::path& module = kBin + "/st_halcyrav41.so",
                     sale_world::SaleWorldSetup setup = TestWorldSetup())
      : world_(std::move(setup)) {
    world_.Build(module);
  }

  sale_world::SaleWorld& world() { return world_; }
  const fs::path& root() const { return world_.root(); }
  halcyra::test::EmulatorControl emulator() const {
    return halcyra::test::EmulatorControl(world_.ready()["http_port"].get<int>());
  }
  int32_t GatewaySerial() const { return world_.GatewaySerial(); }

 private:
  sale_world::SaleWorld world_;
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
