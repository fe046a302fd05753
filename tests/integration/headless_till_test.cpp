// A till without the settings window: the driver module from a folder without its settings
// module sells, loads no window toolkit, says in "GetDeviceInfo" that it has no window and
// answers "ShowSettingsDlg" with the package to install. With the settings module beside it,
// what loading the module decides (its trust, the display) as a host meets it through eqhost.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "tests/integration/integration_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
namespace test = halcyra::test;
using eqhost::Json;
using integration::Driver;
using integration::kBin;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr int kDeviceInfoSettingsWindow = 8;  // IsSettingsDlgExist in "GetDeviceInfo"
constexpr const char* kNotInstalled = "Окно настроек не установлено: установите пакет halcyra-settings";

// The driver module and what it reads from its own folder, copied to `folder`; the settings
// module too when asked.
fs::path CopyDriver(const fs::path& folder, bool withSettingsModule) {
  fs::create_directories(folder);
  for (const char* name : {"st_halcyrav41.so", "libvesk.so", "payment.xml", "operators_test.xml"}) {
    fs::copy_file(kBin + "/" + name, folder / name);
  }
  if (withSettingsModule) fs::copy_file(kBin + "/st_halcyrav41_settings.so", folder / "st_halcyrav41_settings.so");
  return folder / "st_halcyrav41.so";
}

// The window-toolkit libraries mapped into this process.
std::string QtLibrariesLoaded() {
  std::string found;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find("libQt") != std::string::npos) found += line + "\n";
  }
  return found;
}

class HeadlessTillTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new test::TempFolder();
    point_ = new integration::SalePoint(CopyDriver(folder_->path() / "module", false));
  }
  static void TearDownTestSuite() {
    delete point_;
    delete folder_;
  }

  static inline test::TempFolder* folder_ = nullptr;
  static inline integration::SalePoint* point_ = nullptr;
};

TEST_F(HeadlessTillTest, AHostSellsWithoutLoadingAWindowToolkit) {
  ASSERT_EQ(QtLibrariesLoaded(), "") << "this test's own process must not link Qt";
  Driver driver(folder_->path() / "home");
  driver.Prepare(point_->GatewaySerial(), "kassa-1");
  const Json sale =
      driver.Call("AuthorizeService", R"(["101", 0, 100, 100, {"2d": [["PHONE"], ["+7(916)123-45-67"]]}])");
  ASSERT_TRUE(sale["ok"]) << sale.dump();
  EXPECT_THAT(sale["out"][3].get<std::string>(), HasSubstr("Получатель: МобиТел"));

  const Json info = driver.Call("GetDeviceInfo");
  ASSERT_TRUE(info["ok"]) << info.dump();
  EXPECT_EQ(info["out"][kDeviceInfoSettingsWindow], false) << info.dump();
  const Json settings = driver.Call("ShowSettingsDlg");
  EXPECT_FALSE(settings["ok"]);
  EXPECT_THAT(settings.dump(), HasSubstr(kNotInstalled));
  // Neither creating the object nor the sale nor the refused window loaded Qt.
  EXPECT_EQ(QtLibrariesLoaded(), "");
  // The device goes on selling after the refusal.
  EXPECT_TRUE(driver.Call("GetServiceCodes")["ok"]);
}

// The settings module beside the driver, as `eqhost script` meets it in a process of its own.
struct SettingsModuleCase {
  const char* name;
  bool withSettingsModule;
  bool writableByOthers;    // the module file is open to every user
  const char* environment;  // for env(1), after DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset
  bool windowReported;      // IsSettingsDlgExist
  const char* refusal;      // in the answer of "ShowSettingsDlg"
};

void PrintTo(const SettingsModuleCase& c, std::ostream* os) { *os << c.name; }

class SettingsModuleTest : public ::testing::TestWithParam<SettingsModuleCase> {};

TEST_P(SettingsModuleTest, DecidesWhatTheHostGets) {
  const SettingsModuleCase& c = GetParam();
  test::TempFolder folder;
  const fs::path module = CopyDriver(folder.path() / "module", c.withSettingsModule);
  if (c.writableByOthers)
    fs::permissions(folder.path() / "module" / "st_halcyrav41_settings.so", fs::perms::others_write,
                    fs::perm_options::add);
  const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM AUTOMATION_CLASS_REGISTRY='" +
                          (folder.path() / "classes.reg").string() + "' HALCYRA_DATA_ROOT='" +
                          (folder.path() / "data").string() + "' EQHOST_HOME='" + (folder.path() / "home").string() +
                          "' " + c.environment + " ";
  ASSERT_EQ(std::system((env + kBin + "/eqhost register '" + module.string() + "' >/dev/null").c_str()), 0);
  // A window nobody can see would block the host: the time limit turns that into a failure.
  const std::string command = "printf 'Init\\nOpen \"till\"\\nGetDeviceInfo\\nShowSettingsDlg\\n' | " + env +
                              "timeout 60 " + kBin + "/eqhost script 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  std::array<char, 4096> buffer{};
  while (size_t got = ::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), got);
  const int status = ::pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 1) << output;  // ShowSettingsDlg failed, nothing hung
  std::optional<Json> info;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("{\"call\":\"GetDeviceInfo\"")) info = Json::parse(line);
  }
  ASSERT_TRUE(info) << output;
  EXPECT_EQ((*info)["out"][kDeviceInfoSettingsWindow], c.windowReported) << output;
  EXPECT_THAT(output, HasSubstr(c.refusal)) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsModuleTest,
    ::testing::Values(
        SettingsModuleCase{"NotInstalled", false, false, "", false, kNotInstalled},
        SettingsModuleCase{"WritableByOthers", true, true, "", true, "доступен для изменения другим пользователям"},
        SettingsModuleCase{"NoDisplay", true, false, "", true, "Окно настроек недоступно: нет дисплея"},
        SettingsModuleCase{"OffscreenPlatform", true, false, "QT_QPA_PLATFORM=offscreen", true,
                           "Окно настроек недоступно: нет дисплея"},
        SettingsModuleCase{"MinimalPlatformWithADisplayVariable", true, false, "QT_QPA_PLATFORM=minimal DISPLAY=:99",
                           true, "Окно настроек недоступно: нет дисплея"},
        SettingsModuleCase{"X11PlatformWithoutDisplay", true, false, "QT_QPA_PLATFORM=xcb", true,
                           "Окно настроек недоступно: нет дисплея"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
