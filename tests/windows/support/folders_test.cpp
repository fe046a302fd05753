/*
 * Checks where the driver's folders lie and who may use them. The folder tests set or clear the
 * data root variable first, because it decides where the common folder is. The access tests start
 * from a folder with a known private list, open it, and compare the list in its text form before
 * and after a second call. Failures are expected as a false answer from the query and as a
 * std::system_error from the change.
 */
#include "driver/support/folders.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "driver/support/folder_access.h"
#include "tests/windows/support/windows_temp.h"

namespace halcyra {
namespace {

namespace fs = std::filesystem;
using test::ScopedVariable;
using test::WindowsTempFolder;

// The folder's access list in the platform's text form, to tell whether it changed.
std::wstring DaclText(const fs::path& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PACL dacl = nullptr;
  // `dacl` points into the descriptor, so the one LocalFree of the descriptor below releases both.
  // Failures return a bracketed text instead of stopping the test, as the result also serves in
  // failure messages.
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                            nullptr, &descriptor) != ERROR_SUCCESS)
    return L"(unreadable)";
  wchar_t* text = nullptr;
  std::wstring result = L"(no text)";
  if (ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                           &text, nullptr)) {
    result = text;
    LocalFree(text);
  }
  LocalFree(descriptor);
  return result;
}

// An access list that grants only the owner, inherited from nothing: a folder not yet open.
void MakePrivate(const fs::path& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // The text describes a protected list with a single entry: full access for the owner, handed
  // down to files and folders inside.
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;OW)", SDDL_REVISION_1,
                                                                   &descriptor, nullptr));
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
  // Without the PROTECTED flag the entries of the temporary folder above would be inherited again,
  // and one of them might already grant access to everyone.
  const DWORD error = SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                            nullptr, nullptr, dacl, nullptr);
  // The list lies inside the descriptor, so it is freed after the call that uses it, yet before
  // the assertion, which would return early and leak it.
  LocalFree(descriptor);
  ASSERT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
}

TEST(WindowsFolders, ShellFoldersEndWithTheDelimiterAndExist) {
  // With a root in this variable the common folder would come from there, as the next test shows,
  // and not from the shell.
  const ScopedVariable noRoot(kDataRootVariable, std::nullopt);
  for (int csidl : {kFolderAppData, kFolderLocalAppData, kFolderCommonAppData, kFolderProfile, kFolderTemp}) {
    const std::string folder = GetFolder(csidl, true);
    ASSERT_FALSE(folder.empty()) << csidl;
    EXPECT_EQ(folder.back(), '\\') << csidl;
    EXPECT_TRUE(fs::is_directory(PathFromUtf8(folder))) << csidl << " " << folder;
  }
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  // GetTempPathW ends its answer with a backslash, so the two texts can be compared as they are.
  EXPECT_EQ(GetFolder(kFolderTemp, false), Utf8FromWide(temp));
  EXPECT_ANY_THROW(GetFolder(-5, false));
}

// The root is given without a closing delimiter and does not exist yet: asking for the common
// folder must add the one and create the other. The log folder is then built below that root,
// created and opened.
TEST(WindowsFolders, DataRootStandsInForTheCommonFolderAndTheLogFolderIsOpenedToAll) {
  WindowsTempFolder temp;
  const std::string root = temp.Utf8(L"данные");
  const ScopedVariable dataRoot(kDataRootVariable, root);
  EXPECT_EQ(CommonAppDataFolder(), root + "\\");
  EXPECT_TRUE(fs::is_directory(temp.path() / L"данные"));

  const std::string logs = BaseLogFolder();
  EXPECT_EQ(logs, root + "\\OktalEquipment\\LOGs\\");
  EXPECT_TRUE(fs::is_directory(PathFromUtf8(logs)));
  EXPECT_TRUE(IsOpenToAllUsers(logs));
}

TEST(WindowsFolderAccess, GrantsEveryoneOnceAndLeavesAGrantedListAlone) {
  WindowsTempFolder temp;
  const fs::path folder = temp.path() / L"общая";
  fs::create_directory(folder);
  // A new folder may inherit a grant to everyone from its parent; the private list makes sure that
  // the first check starts from "not open".
  MakePrivate(folder);
  const std::string path = Utf8FromPath(folder);
  EXPECT_FALSE(IsOpenToAllUsers(path)) << DaclText(folder).c_str();

  OpenToAllUsers(path);
  EXPECT_TRUE(IsOpenToAllUsers(path)) << DaclText(folder).c_str();
  const std::wstring granted = DaclText(folder);
  // WD is the text form's name for Everyone.
  EXPECT_NE(granted.find(L";;;WD)"), std::wstring::npos) << granted.c_str();

  OpenToAllUsers(path);
  // A second entry for Everyone would lengthen the text, so equality shows that the repeated call
  // added nothing.
  EXPECT_EQ(DaclText(folder), granted);

  // Handed down to what is created inside (Wine stores the entry but gives new files their
  // Unix permission bits, so the files themselves are not checked).
  EXPECT_NE(granted.find(L"(A;OICI;"), std::wstring::npos) << granted.c_str();
}

TEST(WindowsFolderAccess, FailuresCarryTheSystemsError) {
  WindowsTempFolder temp;
  const std::string missing = temp.Utf8(L"нет");
  EXPECT_FALSE(IsOpenToAllUsers(missing));
  try {
    OpenToAllUsers(missing);
    // Reached when nothing was thrown; an exception of another type is not caught here and fails
    // the test as well.
    FAIL() << "a missing folder was opened";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), ERROR_FILE_NOT_FOUND);
    // The message has to name the folder, since the error code alone does not tell which one
    // failed.
    EXPECT_NE(std::string(error.what()).find(missing), std::string::npos);
  }
}

}  // namespace
}  // namespace halcyra
