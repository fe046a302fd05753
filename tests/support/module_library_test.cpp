/*
 * Loads a shared library at run time and asks it, through two exported functions, for its path and
 * version, which must be its own and not those of the host program.
 */
#include "driver/support/module_info.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "tests/support/temp_folder.h"

namespace halcyra {
namespace {

namespace fs = std::filesystem;

// Lets unique_ptr unload the library; it skips the call for a null handle, so a failed dlopen is
// fine.
struct DlClose {
  void operator()(void* handle) const { ::dlclose(handle); }
};

// Loaded through a symbolic link, the library still names its real file, not the executable.
TEST(ModuleInfo, SharedLibraryAnswersWithItsOwnRealPath) {
  test::TempFolder temp;
  const fs::path link = temp.path() / "linked_module.so";
  fs::create_symlink(VERSIONED_MODULE, link);

  std::unique_ptr<void, DlClose> module(::dlopen(link.c_str(), RTLD_NOW | RTLD_LOCAL));
  ASSERT_TRUE(module) << ::dlerror();
  using TextFunction = const char* (*)();
  // Valid only while `module` keeps the library loaded.
  const auto path = reinterpret_cast<TextFunction>(::dlsym(module.get(), "VersionedModulePath"));
  const auto version = reinterpret_cast<TextFunction>(::dlsym(module.get(), "VersionedModuleVersionText"));
  ASSERT_TRUE(path && version);

  EXPECT_EQ(std::string(path()), fs::canonical(VERSIONED_MODULE).string());
  EXPECT_EQ(std::string(version()), "4.1.2.345 тест");
}

}  // namespace
}  // namespace halcyra
