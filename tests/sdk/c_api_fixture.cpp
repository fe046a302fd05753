#include "tests/sdk/c_api_fixture.h"

#include <unistd.h>

#include "platform/automation/activation.h"
#include "platform/automation/class_registry.h"

namespace sdk_test {

std::filesystem::path ProbeRegistry::folder_;

void ProbeRegistry::SetUpTestSuite() {
  folder_ = std::filesystem::temp_directory_path() / ("sdk-c-api-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder_);
  ::setenv(automation::kClassRegistryVariable, (folder_ / "classes.reg").c_str(), 1);
  const automation::ServerModule module(PROBE_MODULE);
  ASSERT_EQ(module.RegisterServer(), automation::S_OK);
}

void ProbeRegistry::TearDownTestSuite() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

ObjectHandle ProbeRegistry::CreateProbe() {
  am_object* probe = nullptr;
  EXPECT_EQ(am_create("SdkProbe.Values", &probe), AM_S_OK) << am_last_error();
  return ObjectHandle(probe);
}

}  // namespace sdk_test
