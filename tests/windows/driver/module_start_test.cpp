// The driver module's start away from the loader lock: loading it makes no folder, file or named
// object; the first class object starts it, the last unload stops it, and a later request
// starts it again.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_folder.h"

namespace halcyra::test {
namespace {

constexpr GUID kDriverClass = {0x87947D36, 0x926C, 0x4BDA, {0x9D, 0x99, 0x5E, 0x2A, 0xEC, 0x84, 0x83, 0xC1}};

using GetClassObjectEntry = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
using CanUnloadNowEntry = HRESULT(STDAPICALLTYPE*)();

// How many times the base log's files below `root` record its stop.
int LogStops(const std::filesystem::path& root) {
  int stops = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (size_t at = text.find("StopLog"); at != std::string::npos; at = text.find("StopLog", at + 1)) ++stops;
  }
  return stops;
}

TEST(DriverModuleStart, WaitsForTheFirstClassObjectAndStopsAtTheLastUnload) {
  TempFolder root;
  ScopedEnvironment dataRoot("HALCYRA_DATA_ROOT", root.Utf8());
  HMODULE module = LoadLibraryW(DRIVER_MODULE);
  ASSERT_NE(module, nullptr) << GetLastError();
  EXPECT_TRUE(std::filesystem::is_empty(root.path())) << "the module did work while being loaded";

  const auto getClassObject =
      reinterpret_cast<GetClassObjectEntry>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
  const auto canUnloadNow =
      reinterpret_cast<CanUnloadNowEntry>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
  ASSERT_NE(getClassObject, nullptr);
  ASSERT_NE(canUnloadNow, nullptr);
  EXPECT_EQ(canUnloadNow(), S_OK);

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(kDriverClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_FALSE(std::filesystem::is_empty(root.path())) << "the first class object did not start the module";
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    factory->Release();
    EXPECT_EQ(canUnloadNow(), S_OK);
    EXPECT_EQ(LogStops(root.path()), round);
  }
  FreeLibrary(module);
}

}  // namespace
}  // namespace halcyra::test
