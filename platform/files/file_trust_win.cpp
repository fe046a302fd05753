/*
 * Judges an open file and its folder by the owner and access list read from their handles.
 * TrustRuleFor builds the rule from the process's own account and, when the local group exists, a
 * membership test; CheckTrusted then reads both security descriptors and holds each owner and list
 * against it. Owners are compared as SID text, while access entries are walked in binary form and
 * their SIDs turned into text for the comparison.
 */
#include <windows.h>
#include <aclapi.h>
#include <lm.h>
#include <sddl.h>

#include <memory>

#include "platform/files/access_list_win.h"
#include "platform/files/file_trust.h"
#include "platform/files/wide_text.h"

namespace halcyra::files {
namespace {

// The accounts of the system itself: LocalSystem, the Administrators group, TrustedInstaller.
constexpr const char* kSystemOwners[] = {"S-1-5-18", "S-1-5-32-544",
                                         "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"};
// Groups every local account belongs to: a grant to one of them lets anyone change the file.
constexpr const char* kEveryone[] = {"S-1-1-0", "S-1-5-11", "S-1-5-32-545", "S-1-5-4", "S-1-5-7", "S-1-5-32-546"};
constexpr const wchar_t* kSharingGroup = L"halcyra";

// WRITE_DAC and WRITE_OWNER count as changing the file because their holder can grant itself the
// rights it lacks.
constexpr ACCESS_MASK kFileChanges =
    FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER | DELETE | GENERIC_WRITE | GENERIC_ALL;
// On a folder: adding files or subfolders, deleting what is inside, changing its list or owner.
constexpr ACCESS_MASK kFolderChanges =
    FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

std::string SidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return {};
  std::string result = Utf8FromWide(text);
  LocalFree(text);
  return result;
}

std::string CallerSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  // The first call passes no buffer and just reports the size needed. The SID that TOKEN_USER
  // points to lies in the same buffer, so its text must be made while buffer is alive.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::unique_ptr<BYTE[]> buffer(new BYTE[size ? size : 1]);
  std::string sid;
  if (size && GetTokenInformation(token, TokenUser, buffer.get(), size, &size))
    sid = SidText(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid);
  CloseHandle(token);
  return sid;
}

bool SharingGroupExists() {
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof sid;
  wchar_t domain[256];
  DWORD domainSize = 256;
  SID_NAME_USE use{};
  // Only an alias, that is a local group, counts: a user account named halcyra yields SidTypeUser
  // and leaves trustedOwner unset.
  return LookupAccountNameW(nullptr, kSharingGroup, sid, &sidSize, domain, &domainSize, &use) && use == SidTypeAlias;
}

// Whether the account is in the local group, directly or through another group.
bool InSharingGroup(const AccountId& owner) {
  PSID sid = nullptr;
  if (!ConvertStringSidToSidW(WideFromUtf8(owner).c_str(), &sid)) return false;
  wchar_t name[256], domain[256];
  DWORD nameSize = 256, domainSize = 256;
  SID_NAME_USE use{};
  const bool named = LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use);
  LocalFree(sid);
  // An owner that is itself a group is refused here, since the query below takes a user account.
  if (!named || use != SidTypeUser) return false;
  const std::wstring account = std::wstring(domain) + L"\\" + name;
  LOCALGROUP_USERS_INFO_0* groups = nullptr;
  DWORD read = 0, total = 0;
  bool member = false;
  if (NetUserGetLocalGroups(nullptr, account.c_str(), 0, LG_INCLUDE_INDIRECT, reinterpret_cast<LPBYTE*>(&groups),
                            MAX_PREFERRED_LENGTH, &read, &total) == NERR_Success) {
    for (DWORD i = 0; i < read; ++i) member |= _wcsicmp(groups[i].lgrui0_name, kSharingGroup) == 0;
  }
  if (groups) NetApiBufferFree(groups);
  return member;
}

bool TrustedOwner(const std::string& owner, const TrustRule& rule) {
  for (const char* system : kSystemOwners) {
    if (owner == system) return true;
  }
  // The group test comes last, as it has to query the system's accounts; trustedOwner is checked
  // first because calling an empty std::function throws.
  return owner == rule.caller || (rule.trustedOwner && rule.trustedOwner(owner));
}

bool IsEveryone(PSID sid) {
  const std::string text = SidText(sid);
  for (const char* everyone : kEveryone) {
    if (text == everyone) return true;
  }
  return false;
}

}  // namespace

// A null list lets everyone do everything; entries only inherited do not apply to the object.
bool ChangeableByEveryone(const ACL* list, bool folder) {
  const ACCESS_MASK changes = folder ? kFolderChanges : kFileChanges;
  if (list == nullptr) return true;
  for (DWORD i = 0; i < list->AceCount; ++i) {
    void* entry = nullptr;
    // An entry that cannot be read counts as a grant, so the check ends in refusal.
    if (!GetAce(const_cast<ACL*>(list), i, &entry)) return true;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    // Deny entries are passed over and never offset a grant: a list that both denies and grants
    // writing to S-1-1-0 still returns true.
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    // One shared bit is enough: FILE_APPEND_DATA alone granted to S-1-1-0 returns true, while
    // FILE_GENERIC_READ shares no bit with changes. The SID lies inside the entry, from SidStart
    // on.
    if ((allowed->Mask & changes) != 0 && IsEveryone(reinterpret_cast<PSID>(const_cast<DWORD*>(&allowed->SidStart))))
      return true;
  }
  return false;
}

namespace {

// owner and dacl point into descriptor, the one block the system allocated, so they are valid only
// while this object lives and are not freed themselves.
struct Security {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ~Security() {
    if (descriptor) LocalFree(descriptor);
  }
};

DWORD ReadSecurity(intptr_t handle, Security& security) {
  return GetSecurityInfo(reinterpret_cast<HANDLE>(handle), SE_FILE_OBJECT,
                         OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &security.owner, nullptr,
                         &security.dacl, nullptr, &security.descriptor);
}

}  // namespace

TrustRule TrustRuleFor(const std::string&) {
  TrustRule rule;
  rule.caller = CallerSid();
  if (SharingGroupExists()) rule.trustedOwner = InSharingGroup;
  return rule;
}

// Both descriptors are read before anything is judged, so a read failure comes back as a system
// error and not as a verdict. The first failing test names the problem: file before folder, owner
// before list.
Status CheckTrusted(const Folder& folder, const File& file, const TrustRule& rule) {
  Security fileSecurity, folderSecurity;
  if (const DWORD error = ReadSecurity(file.handle(), fileSecurity); error != ERROR_SUCCESS)
    return Status::System(static_cast<int>(error));
  if (const DWORD error = ReadSecurity(folder.handle(), folderSecurity); error != ERROR_SUCCESS)
    return Status::System(static_cast<int>(error));
  if (!TrustedOwner(SidText(fileSecurity.owner), rule)) return {Problem::ForeignOwner, 0};
  if (ChangeableByEveryone(fileSecurity.dacl, false)) return {Problem::WritableByOthers, 0};
  if (!TrustedOwner(SidText(folderSecurity.owner), rule)) return {Problem::FolderForeignOwner, 0};
  if (ChangeableByEveryone(folderSecurity.dacl, true)) return {Problem::FolderWritableByOthers, 0};
  return {};
}

}  // namespace halcyra::files
