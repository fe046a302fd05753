#include "driver/support/folder_access.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <system_error>
#include <vector>

#include "driver/support/wide_text.h"
#include "platform/files/access_list_win.h"

namespace halcyra {
namespace {

[[noreturn]] void ThrowSystemError(DWORD error, const std::string& what, const std::string& path) {
  throw std::system_error(static_cast<int>(error), std::system_category(), what + " " + path);
}

// The accounts a shared folder is opened to, with full access inherited by what is made inside:
// the system, the administrators, whoever creates something inside (for that thing), the
// account opening it, and the local group "halcyra" when the machine has one.
class SharedEntries {
 public:
  SharedEntries() {
    Add(L"S-1-5-18", TRUSTEE_IS_USER, SUB_CONTAINERS_AND_OBJECTS_INHERIT);
    Add(L"S-1-5-32-544", TRUSTEE_IS_ALIAS, SUB_CONTAINERS_AND_OBJECTS_INHERIT);
    Add(L"S-1-3-0", TRUSTEE_IS_WELL_KNOWN_GROUP, SUB_CONTAINERS_AND_OBJECTS_INHERIT | INHERIT_ONLY);
    AddCaller();
    AddSharingGroup();
  }
  ~SharedEntries() {
    for (PSID sid : sids_) LocalFree(sid);
  }
  SharedEntries(const SharedEntries&) = delete;
  SharedEntries& operator=(const SharedEntries&) = delete;
  std::vector<EXPLICIT_ACCESS_W>& entries() { return entries_; }
  PSID group() const { return group_; }

 private:
  void Add(const wchar_t* text, TRUSTEE_TYPE type, DWORD inheritance) {
    PSID sid = nullptr;
    if (!ConvertStringSidToSidW(text, &sid))
      throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "cannot build an identifier");
    Keep(sid, type, inheritance);
  }
  void Keep(PSID sid, TRUSTEE_TYPE type, DWORD inheritance) {
    sids_.push_back(sid);
    EXPLICIT_ACCESS_W entry{};
    entry.grfAccessPermissions = GENERIC_ALL;
    entry.grfAccessMode = SET_ACCESS;
    entry.grfInheritance = inheritance;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = type;
    entry.Trustee.ptstrName = static_cast<LPWSTR>(sid);
    entries_.push_back(entry);
  }
  void AddCaller() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size ? size : 1);
    if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
      const PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
      const DWORD length = GetLengthSid(user);
      PSID copy = LocalAlloc(LMEM_FIXED, length);
      if (copy && CopySid(length, copy, user))
        Keep(copy, TRUSTEE_IS_USER, SUB_CONTAINERS_AND_OBJECTS_INHERIT);
      else if (copy)
        LocalFree(copy);
    }
    CloseHandle(token);
  }
  void AddSharingGroup() {
    DWORD sidSize = SECURITY_MAX_SID_SIZE;
    PSID sid = LocalAlloc(LMEM_FIXED, sidSize);
    wchar_t domain[256];
    DWORD domainSize = 256;
    SID_NAME_USE use{};
    if (sid && LookupAccountNameW(nullptr, kSharingGroupName, sid, &sidSize, domain, &domainSize, &use) &&
        use == SidTypeAlias) {
      group_ = sid;
      Keep(sid, TRUSTEE_IS_ALIAS, SUB_CONTAINERS_AND_OBJECTS_INHERIT);
    } else if (sid) {
      LocalFree(sid);
    }
  }
  static constexpr const wchar_t* kSharingGroupName = L"halcyra";
  std::vector<PSID> sids_;
  std::vector<EXPLICIT_ACCESS_W> entries_;
  PSID group_ = nullptr;
};

// The object's discretionary access list; the list points into the descriptor, which is freed
// with this object.
struct Dacl {
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  Dacl() = default;
  Dacl(const Dacl&) = delete;
  Dacl& operator=(const Dacl&) = delete;
  ~Dacl() {
    if (descriptor) LocalFree(descriptor);
  }
};

DWORD ReadDacl(const std::wstring& path, Dacl& dacl) {
  return GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl.list,
                               nullptr, &dacl.descriptor);
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Full access as it is written (generic all), or as the system stores it once mapped to file
// rights: everything but changing the list or the owner, which some file systems leave out
// (Wine keeps Unix permission bits and reports them so).
bool FullAccess(ACCESS_MASK mask) {
  constexpr ACCESS_MASK kFullUse = FILE_ALL_ACCESS & ~(WRITE_DAC | WRITE_OWNER);
  return mask == GENERIC_ALL || (mask & kFullUse) == kFullUse;
}

bool GrantsFullAccess(const ACL* list, PSID sid) {
  for (DWORD i = 0; list != nullptr && i < list->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(const_cast<ACL*>(list), i, &entry)) return false;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    if (EqualSid(reinterpret_cast<PSID>(&allowed->SidStart), sid) && FullAccess(allowed->Mask)) return true;
  }
  return false;
}

// Shared as OpenToGroup leaves it: nothing lets everyone change it, and the group, when there
// is one, has full access.
bool IsShared(const ACL* list, bool folder, PSID group) {
  return !files::ChangeableByEveryone(list, folder) && (group == nullptr || GrantsFullAccess(list, group));
}

}  // namespace

void OpenToGroup(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  SharedEntries shared;
  Dacl dacl;
  if (const DWORD error = ReadDacl(wide, dacl); error != ERROR_SUCCESS)
    ThrowSystemError(error, "cannot read the access list of", path);
  const bool folder = IsFolder(wide);
  if (IsShared(dacl.list, folder, shared.group())) return;

  // A list of its own, not inherited: the parent (the common data folder) lets every account
  // add files.
  PACL list = nullptr;
  auto& entries = shared.entries();
  if (!folder) {
    for (auto& entry : entries) entry.grfInheritance = NO_INHERITANCE;
  }
  if (const DWORD error = SetEntriesInAclW(static_cast<ULONG>(entries.size()), entries.data(), nullptr, &list);
      error != ERROR_SUCCESS)
    ThrowSystemError(error, "cannot build the access list of", path);
  const DWORD error = SetNamedSecurityInfoW(const_cast<LPWSTR>(wide.c_str()), SE_FILE_OBJECT,
                                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                            nullptr, list, nullptr);
  LocalFree(list);
  if (error != ERROR_SUCCESS) ThrowSystemError(error, "cannot write the access list of", path);
}

bool IsOpenToGroup(const std::string& path) {
  try {
    const std::wstring wide = WideFromUtf8(path);
    SharedEntries shared;
    Dacl dacl;
    return ReadDacl(wide, dacl) == ERROR_SUCCESS && IsShared(dacl.list, IsFolder(wide), shared.group());
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace halcyra
