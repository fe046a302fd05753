#pragma once
// A private class registry and data folder for tests that load the built driver module, and
// the debug log's text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/automation/class_registry.h"
#include "platform/automation/late_call.h"
#include "tests/support/temp_folder.h"

namespace halcyra::test {

inline const std::string kModulePath = DRIVER_MODULE;

class ModuleTest : public ::testing::Test {
 protected:
  ModuleTest()
      : registry_((temp_.path() / "classes.reg").string()),
        registry_env_(automation::kClassRegistryVariable, registry_),
        data_env_("HALCYRA_DATA_ROOT", (temp_.path() / "data").string()) {}

  std::string RegistryText() const { return ReadText(registry_); }

  // Every debug-log file of the driver module, concatenated.
  std::string DebugLogText() const {
    std::string text;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp_.path() / "data", ec)) {
      if (entry.is_regular_file() && entry.path().filename().string().starts_with("Debug_")) {
        text += ReadText(entry.path());
      }
    }
    return text;
  }

  static std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

  TempFolder temp_;
  std::string registry_;
  ScopedEnvironment registry_env_;
  ScopedEnvironment data_env_;
};

}  // namespace halcyra::test
