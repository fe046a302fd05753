// The driver's binding against the signing library this project builds.
#include <gtest/gtest.h>
#include <vesk.h>

#include "driver/signing/crypt_library.h"
#include "tests/signing/library_folder.h"

namespace halcyra {
namespace {

TEST(CryptLibrary, BindsTheRealLibraryFromADriverFolder) {
  test::LibraryFolder folder(VESK_REAL_LIBRARY);
  CryptLibraryHandle handle;
  LoadCryptLibrary(handle, folder.Folder());
  ASSERT_TRUE(handle.IsLoaded());
  std::string text;
  EXPECT_TRUE(CheckCryptResult(Vesk().Crypt_Initialize(), text)) << text;
  // This query answers 1 or 0, so the results are compared directly: CheckCryptResult would take
  // both for success.
  EXPECT_EQ(Vesk().Crypt_Ctrl_Null(CRYPT_ENGINE_SOFTWARE, CRYPT_CTRL_PRESENT), 1);
  EXPECT_EQ(Vesk().Crypt_Ctrl_Null(1, CRYPT_CTRL_PRESENT), 0);
  // A zeroed handle was never opened, so closing it must fail with the text for an unusable key.
  CryptKeyHandle key{};
  EXPECT_FALSE(CheckCryptResult(Vesk().Crypt_CloseKey(&key), text));
  EXPECT_EQ(text, "Ключ не может быть использован");
  // Has to run before the library is freed, as its code is unmapped then.
  EXPECT_TRUE(CheckCryptResult(Vesk().Crypt_Done(), text)) << text;
  FreeCryptLibrary(handle);
  EXPECT_FALSE(folder.IsMapped());
}

}  // namespace
}  // namespace halcyra
