#pragma once
// The world a sale needs, all of it in one temporary folder: the driver's environment (data
// folder, class registry, eqhost's home, no proxy for loopback), the point's key made by vesk,
// the gateway emulator with the gateway's key in the driver's data folder, and the driver's class
// registered. eqhost's demo, the integration tests and the sale benchmark build it alike; each
// step is a call of its own, so the demo can show and time them one by one.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/sale_world/emulator_process.h"
#include "tools/sale_world/scoped_environment.h"
#include "tools/sale_world/temporary_folder.h"

namespace sale_world {

// The point the world sells for: its codes at the gateway and its key.
struct SalePoint {
  std::string subDealer = "15";
  std::string accessPoint = "512";
  std::string operatorCode = "9";
  uint32_t keySerial = 1001;
  std::string keyUserId = "Point";
  int keyBits = 512;
  std::string passphrase;  // UTF-8
};

struct SaleWorldSetup {
  // The folder of the vesk and gateway-emulator programs.
  std::string programs;
  // The temporary folder's name starts with it.
  std::string prefix = "sale-world";
  SalePoint point;
  // The emulator's options besides the point's codes, its key and the request log.
  std::vector<std::string> emulatorOptions;
  // The gateway's public key copied into the data folder as pubkeys.key (not when the point
  // keeps it elsewhere, on a token).
  bool gatewayKeyInDataFolder = true;
  // Files copied into the data folder once the emulator runs (receipt templates).
  std::vector<std::filesystem::path> dataFiles;
  // Variables set for the world's time besides its own.
  std::vector<std::pair<std::string, std::string>> environment;
};

class SaleWorld {
 public:
  // Makes the folder and sets the environment; nothing runs yet.
  explicit SaleWorld(SaleWorldSetup setup);
  // Unloads the modules no object uses any more (the driver writes its stop log to the data
  // folder then), stops the emulator, restores the environment and removes the folder.
  ~SaleWorld();
  SaleWorld(const SaleWorld&) = delete;
  SaleWorld& operator=(const SaleWorld&) = delete;

  const std::filesystem::path& root() const { return folder_.path(); }
  // The driver's data folder, root/data/st_halcyra.
  std::filesystem::path DataFolder() const;
  std::filesystem::path PointPublicKey() const { return root() / "point-public.key"; }
  // The emulator's log of the requests it served, a JSON object a line.
  std::filesystem::path RequestLog() const { return root() / "requests.jsonl"; }
  const SaleWorldSetup& setup() const { return setup_; }

  // Another variable for the world's time (restored with the others).
  void Set(const std::string& name, const std::optional<std::string>& value);

  // The point's key pair by vesk: the secret half in the data folder, the public one for the
  // emulator. Throws with vesk's words.
  void MakePointKey();
  // Starts the emulator, takes over the environment it publishes for clients and puts the
  // gateway's key and the data files into the data folder.
  void StartEmulator();
  // Registers the driver module's class in the world's class registry.
  void RegisterDriver(const std::filesystem::path& module);
  // The three above in order.
  void Build(const std::filesystem::path& module);
  void StopEmulator();

  EmulatorProcess& emulator() { return *emulator_; }
  const nlohmann::json& ready() const { return emulator_->ready(); }
  int32_t GatewaySerial() const { return ready()["gateway_key_serial"].get<int32_t>(); }

 private:
  SaleWorldSetup setup_;
  TemporaryFolder folder_;
  std::vector<std::unique_ptr<ScopedEnvironment>> environment_;
  std::unique_ptr<EmulatorProcess> emulator_;
};

}  // namespace sale_world
