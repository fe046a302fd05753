/*
 * Checks where the program's folders are found and how their access lists are opened to a group.
 * The folder tests steer the lookup through the data root variable, set or cleared for the length
 * of one test. The access tests put a known list on a temporary folder, call OpenToGroup and
 * compare the list's text before and after a second call.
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
#include "driver/support/path_text.h"
#include "driver/support/wide_text.h"
#include "tests/support/temp_folder.h"

namespace halcyra {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnvironment;
using test::TempFolder;

// The folder's access list in the platform's text form, to tell whether it changed.
std::wstring DaclText(const fs::path& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PACL dacl = nullptr;
  // `dacl` points into the memory of `descriptor`, so only the descriptor is freed. A failure
  // comes back as text, which keeps the function usable inside a failure message.
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &descriptor) != ERROR_SUCCESS)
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
void SetDacl(const fs::path& path, const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr));
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
  // The protected flag cuts off entries inherited from the parent folder, so the list is exactly
  // the one given. The descriptor is freed after this call because `dacl` lies inside it, and
  // before the check so that a failure does not leak it.
  const DWORD error = SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                            nullptr, dacl, nullptr);
  LocalFree(descriptor);
  ASSERT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
}

TEST(WindowsFolders, ShellFoldersEndWithTheDelimiterAndExist) {
  // The data root would take the place of the common folder, as the next test shows, so the
  // variable has no value here.
  const ScopedEnvironment noRoot(kDataRootVariable, std::nullopt);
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

TEST(WindowsFolders, DataRootStandsInForTheCommonFolderAndTheLogFolderIsShared) {
  TempFolder temp;
  const std::string root = temp.Utf8(L"данные");
  const ScopedEnvironment dataRoot(kDataRootVariable, root);
  // The root is given without a delimiter and the lookup adds it. The folder must exist
  // afterwards, though the test itself only spelled its path.
  EXPECT_EQ(CommonAppDataFolder(), root + "\\");
  EXPECT_TRUE(fs::is_directory(temp.path() / L"данные"));

  const std::string logs = BaseLogFolder();
  EXPECT_EQ(logs, root + "\\OktalEquipment\\LOGs\\");
  EXPECT_TRUE(fs::is_directory(PathFromUtf8(logs)));
  EXPECT_TRUE(IsOpenToGroup(logs));
}

// A folder every local account could change let any of them rewrite the catalog and the keys.
TEST(WindowsFolderAccess, ClosesAFolderToEveryoneOnceAndLeavesASharedListAlone) {
  TempFolder temp;
  const fs::path folder = temp.path() / L"общая";
  fs::create_directory(folder);
  // A protected list with two entries, full access for everyone and for the owner, both inherited
  // by files and subfolders.
  SetDacl(folder, L"D:P(A;OICI;FA;;;WD)(A;OICI;FA;;;OW)");
  const std::string path = Utf8FromPath(folder);
  // Full access for everyone does not count as open to the group: the question is about the form
  // of the list, not about who can write.
  EXPECT_FALSE(IsOpenToGroup(path)) << DaclText(folder).c_str();

  OpenToGroup(path);
  EXPECT_TRUE(IsOpenToGroup(path)) << DaclText(folder).c_str();
  const std::wstring shared = DaclText(folder);
  // Everyone may still read where the system shows Unix permission bits as a list (Wine).
  EXPECT_EQ(shared.find(L"FA;;;WD)"), std::wstring::npos) << shared.c_str();
  // The system account must keep an entry. The search leaves out the rights, so it does not depend
  // on how they are spelled.
  EXPECT_NE(shared.find(L";;;SY)"), std::wstring::npos) << shared.c_str();

  // The folder already has the shared list, so a second call must leave its text the same to the
  // letter.
  OpenToGroup(path);
  EXPECT_EQ(DaclText(folder), shared);

  // Handed down to what is created inside.
  EXPECT_NE(shared.find(L"(A;OICI;"), std::wstring::npos) << shared.c_str();
}

TEST(WindowsFolderAccess, FailuresCarryTheSystemsError) {
  TempFolder temp;
  const std::string missing = temp.Utf8(L"нет");
  EXPECT_FALSE(IsOpenToGroup(missing));
  // Caught by hand because the error code and the message are both checked: the code must be the
  // system's, and the text must name the folder. The query above answers false for the same folder
  // instead of throwing.
  try {
    OpenToGroup(missing);
    FAIL() << "a missing folder was opened";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), ERROR_FILE_NOT_FOUND);
    EXPECT_NE(std::string(error.what()).find(missing), std::string::npos);
  }
}

}  // namespace
}  // namespace halcyra
