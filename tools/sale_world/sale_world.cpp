#include "tools/sale_world/sale_world.h"

#include <stdexcept>

#include "platform/automation/activation.h"
#include "platform/automation/class_registry.h"
#include "platform/automation/errors.h"
#include "tools/sale_world/child_process.h"
#include "tools/sale_world/file_text.h"

namespace sale_world {

namespace fs = std::filesystem;

namespace {

// vesk reads the new key's passphrase from a variable only it sees.
constexpr const char* kPassphraseVariable = "SALE_WORLD_PASSPHRASE";

}  // namespace

SaleWorld::SaleWorld(SaleWorldSetup setup) : setup_(std::move(setup)), folder_(setup_.prefix) {
  Set("HALCYRA_DATA_ROOT", (root() / "data").string());
  Set("AUTOMATION_CLASS_REGISTRY", (root() / "classes.reg").string());
  Set("EQHOST_HOME", (root() / "eqhost").string());
  Set("no_proxy", "127.0.0.1,localhost");
  Set("NO_PROXY", "127.0.0.1,localhost");
  for (const auto& [name, value] : setup_.environment) Set(name, value);
  fs::create_directories(DataFolder());
}

SaleWorld::~SaleWorld() {
  automation::FreeUnusedLibraries();
  emulator_.reset();
  // Last set, first restored: a variable set twice gets its first old value back.
  while (!environment_.empty()) environment_.pop_back();
}

fs::path SaleWorld::DataFolder() const { return root() / "data" / "st_halcyra"; }

void SaleWorld::Set(const std::string& name, const std::optional<std::string>& value) {
  environment_.push_back(std::make_unique<ScopedEnvironment>(name, value));
}

void SaleWorld::MakePointKey() {
  const SalePoint& point = setup_.point;
  const fs::path log = root() / "vesk.txt";
  const int status =
      RunToEnd({.args = {setup_.programs + "/vesk", "genkey", "--serial", std::to_string(point.keySerial), "--user-id",
                         point.keyUserId, "--bits", std::to_string(point.keyBits), "--secret-out",
                         (DataFolder() / "secret.key").string(), "--public-out", PointPublicKey().string(),
                         "--new-passphrase-env", kPassphraseVariable},
                .output = log,
                .environment = {{kPassphraseVariable, point.passphrase}}});
  if (status != 0) throw std::runtime_error("vesk genkey failed: " + LogTail(log));
}

void SaleWorld::StartEmulator() {
  const SalePoint& point = setup_.point;
  std::vector<std::string> args = {"--sd",
                                   point.subDealer,
                                   "--ap",
                                   point.accessPoint,
                                   "--op",
                                   point.operatorCode,
                                   "--point-public-key",
                                   PointPublicKey().string(),
                                   "--log",
                                   RequestLog().string()};
  args.insert(args.end(), setup_.emulatorOptions.begin(), setup_.emulatorOptions.end());
  emulator_ = std::make_unique<EmulatorProcess>(EmulatorLaunch{
      .args = std::move(args), .folder = root() / "emulator", .program = setup_.programs + "/gateway-emulator"});
  for (const auto& [name, value] : ready()["environment"].items()) Set(name, value.get<std::string>());
  if (setup_.gatewayKeyInDataFolder) {
    fs::copy_file(ready()["gateway_public_key"].get<std::string>(), DataFolder() / "pubkeys.key",
                  fs::copy_options::overwrite_existing);
  }
  for (const fs::path& file : setup_.dataFiles) {
    fs::copy_file(file, DataFolder() / file.filename(), fs::copy_options::overwrite_existing);
  }
}

void SaleWorld::RegisterDriver(const fs::path& module) {
  const automation::ServerModule server(module.string());
  if (automation::Failed(server.RegisterServer())) throw std::runtime_error("DllRegisterServer failed");
}

void SaleWorld::Build(const fs::path& module) {
  MakePointKey();
  StartEmulator();
  RegisterDriver(module);
}

void SaleWorld::StopEmulator() {
  if (emulator_) emulator_->Stop();
}

}  // namespace sale_world
