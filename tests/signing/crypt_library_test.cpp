/*
 * Loads and frees the signing library from temporary folders that hold a stub, an incomplete stub,
 * nothing, or a directory under the library's name. The bound entry points are reached through
 * Vesk() and not through the handle, so the stub's results 4242 and 77 show which code a call
 * reached. Whether a library really left the process is asked of the dynamic loader through
 * IsMapped, independently of what the handle reports.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "driver/signing/crypt_library.h"
#include "driver/support/module_info.h"
#include "tests/signing/library_folder.h"

namespace halcyra {
namespace {

using test::LibraryFolder;

// Returns the error text, or "loaded" so that an unexpected success shows up as a readable
// mismatch. Other exception types pass through and fail the test.
std::string LoadError(CryptLibraryHandle& handle, const std::string& folder) {
  try {
    LoadCryptLibrary(handle, folder);
  } catch (const CryptLibraryError& e) {
    return e.what();
  }
  return "loaded";
}

TEST(CryptLibrary, PathIsInTheGivenFolderOrBesideTheDriver) {
  EXPECT_EQ(CryptLibraryPath("/opt/driver"), "/opt/driver/libvesk.so");
  EXPECT_EQ(CryptLibraryPath("/opt/driver/"), "/opt/driver/libvesk.so");
  EXPECT_EQ(CryptLibraryPath(""), std::filesystem::path(ModulePath()).parent_path().string() + "/libvesk.so");
}

TEST(CryptLibrary, BindsEveryEntryPointAndFrees) {
  LibraryFolder folder(VESK_STUB_FULL);
  CryptLibraryHandle handle;
  LoadCryptLibrary(handle, folder.Folder());
  ASSERT_TRUE(handle.IsLoaded());
  EXPECT_EQ(Vesk().Crypt_Initialize(), 4242);
  EXPECT_EQ(Vesk().Crypt_Done(), 77);
  EXPECT_TRUE(folder.IsMapped());

  FreeCryptLibrary(handle);
  EXPECT_FALSE(handle.IsLoaded());
  EXPECT_FALSE(folder.IsMapped());
  FreeCryptLibrary(handle);  // a second free is harmless
}

TEST(CryptLibrary, MissingExportIsAWrongVersionAndLeavesNothingLoaded) {
  // A complete library is bound first, so that the failed load after it can be seen to leave the
  // shared entry points alone.
  LibraryFolder good(VESK_STUB_FULL);
  CryptLibraryHandle current;
  LoadCryptLibrary(current, good.Folder());
  auto initialize = Vesk().Crypt_Initialize;

  LibraryFolder old(VESK_STUB_NO_GENKEY2);
  CryptLibraryHandle handle;
  EXPECT_EQ(LoadError(handle, old.Folder()), "Неверная версия библиотеки libvesk.dll");
  EXPECT_FALSE(handle.IsLoaded());
  EXPECT_FALSE(old.IsMapped());
  // The library in use keeps its entry points.
  EXPECT_EQ(Vesk().Crypt_Initialize, initialize);
  EXPECT_EQ(Vesk().Crypt_Initialize(), 4242);
}

TEST(CryptLibrary, MissingOrUnloadableFileIsNotFound) {
  LibraryFolder empty;
  CryptLibraryHandle handle;
  EXPECT_EQ(LoadError(handle, empty.Folder()), "Библиотека libvesk.dll не обнаружена");
  EXPECT_FALSE(handle.IsLoaded());

  // Now the path exists but cannot be loaded, and the error must be the same as for a missing
  // file.
  std::filesystem::create_directory(empty.LibraryPath());  // a folder of that name is no library
  EXPECT_EQ(LoadError(handle, empty.Folder()), "Библиотека libvesk.dll не обнаружена");
  EXPECT_FALSE(handle.IsLoaded());
}

TEST(CryptLibrary, LoadingAgainReplacesTheEarlierHandle) {
  LibraryFolder first(VESK_STUB_FULL);
  // Two folders mean two separate files, so the loader maps each copy on its own and IsMapped can
  // tell them apart.
  LibraryFolder second(VESK_STUB_FULL);
  CryptLibraryHandle handle;
  LoadCryptLibrary(handle, first.Folder());
  LoadCryptLibrary(handle, second.Folder());
  EXPECT_FALSE(first.IsMapped());
  EXPECT_TRUE(second.IsMapped());
}

}  // namespace
}  // namespace halcyra
