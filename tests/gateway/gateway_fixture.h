#pragma once
// A gateway client against the loopback gateway: a fresh data folder with the point's key
// files, a driver folder holding libvesk.so and the shipped resources, and the endpoints of the
// client pointed at the loopback servers through their environment variables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/gateway/device.h"
#include "tests/gateway/gateway_keys.h"
#include "tests/gateway/gateway_server.h"
#include "tools/gateway-emulator/tls.h"
#include "tests/support/temp_folder.h"

namespace halcyra::test {

inline constexpr const char* kPointInfoPath = "/cgi-bin/get_point_info/get_point_info.cgi/pi";
inline constexpr const char* kDemoPointInfoPath = "/cgi-bin/get_point_info/get_point_info.cgi";
inline constexpr const char* kTemplatePath = "/cgi-bin/halcychange/index.cgi";
inline constexpr const char* kProviderListPath = "/xml_cfg/ru_operators.xml";
inline constexpr const char* kCategoryPath = "/xml_cfg/ru_category.xml";

// The lines of a point-information reply for an access string.
std::vector<std::string> PointInfoLines(const std::string& accessString = "1111111111");

// A catalog file whose request URLs point at `gatewayBase` ("https://127.0.0.1:port").
std::string TestCatalog(const std::string& gatewayBase);
std::string TestCategoryTree();

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

class GatewayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A client with the point's settings, not yet switched on.
  std::unique_ptr<TDevice> NewDevice();
  // Switches `device` on against the default point information; fails the test otherwise.
  void EnableDevice();
  // Writes the test catalog and tree into the data folder and loads them without a download.
  void LoadTestCatalog();

  static LoopbackServer& Gateway() { return *gateway_; }
  static LoopbackServer& CatalogHost() { return *catalog_; }
  static std::string GatewayBase() { return "https://" + gateway_->HostPort(); }

  // Requests the gateway saw for `path`.
  static std::vector<SeenRequest> SeenAt(const std::string& path);
  // The message lines of the last request for `path`.
  static std::vector<std::string> LastMessageAt(const std::string& path);

  std::string DataFolder() const { return TDevice::DataFolder(); }
  std::string DriverFolder() const { return (root_->path() / "driver").string() + "/"; }

  std::unique_ptr<TDevice> device;

 private:
  std::unique_ptr<TempFolder> root_;
  std::vector<std::unique_ptr<ScopedEnvironment>> environment_;
  static inline TempFolder* suite_folder_ = nullptr;
  static inline LoopbackServer* gateway_ = nullptr;
  static inline LoopbackServer* catalog_ = nullptr;
};

}  // namespace halcyra::test
