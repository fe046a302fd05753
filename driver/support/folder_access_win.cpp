#include "driver/support/folder_access.h"

#include <windows.h>
#include <aclapi.h>

#include <system_error>

#include "driver/support/wide_text.h"

namespace halcyra {
namespace {

[[noreturn]] void ThrowSystemError(DWORD error, const std::string& what, const std::string& path) {
  throw std::system_error(static_cast<int>(error), std::system_category(), what + " " + path);
}

// The well-known group Everyone: world authority, one sub-authority 0.
class EveryoneSid {
 public:
  EveryoneSid() {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &sid_))
      throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                              "cannot build the identifier of Everyone");
  }
  ~EveryoneSid() { FreeSid(sid_); }
  EveryoneSid(const EveryoneSid&) = delete;
  EveryoneSid& operator=(const EveryoneSid&) = delete;
  PSID get() const { return sid_; }

 private:
  PSID sid_ = nullptr;
};

// The folder's discretionary access list; the list points into the descriptor, which is freed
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

// Full access as it is written (generic all) or as the system stores it once mapped to files.
bool FullAccess(ACCESS_MASK mask) {
  return mask == GENERIC_ALL || (mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS;
}

// True when allowing entries for Everyone give full access to the object itself and, for a
// folder, to the files and subfolders created in it. A null list allows everything; a deny
// entry is never counted as a grant.
bool Grants(const ACL* list, PSID everyone, bool folder) {
  if (list == nullptr) return true;
  bool self = false;
  bool files = !folder;
  bool subfolders = !folder;
  for (DWORD i = 0; i < list->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(const_cast<ACL*>(list), i, &entry)) return false;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    if (!EqualSid(reinterpret_cast<PSID>(&allowed->SidStart), everyone) || !FullAccess(allowed->Mask)) continue;
    self |= (header->AceFlags & INHERIT_ONLY_ACE) == 0;
    files |= (header->AceFlags & OBJECT_INHERIT_ACE) != 0;
    subfolders |= (header->AceFlags & CONTAINER_INHERIT_ACE) != 0;
  }
  return self && files && subfolders;
}

}  // namespace

void OpenToAllUsers(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  const EveryoneSid everyone;
  Dacl dacl;
  if (const DWORD error = ReadDacl(wide, dacl); error != ERROR_SUCCESS)
    ThrowSystemError(error, "cannot read the access list of", path);
  const bool folder = IsFolder(wide);
  if (Grants(dacl.list, everyone.get(), folder)) return;

  EXPLICIT_ACCESS_W grant{};
  grant.grfAccessPermissions = GENERIC_ALL;
  grant.grfAccessMode = GRANT_ACCESS;
  grant.grfInheritance = folder ? SUB_CONTAINERS_AND_OBJECTS_INHERIT : NO_INHERITANCE;
  grant.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  grant.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  grant.Trustee.ptstrName = static_cast<LPWSTR>(everyone.get());
  PACL merged = nullptr;
  if (const DWORD error = SetEntriesInAclW(1, &grant, dacl.list, &merged); error != ERROR_SUCCESS)
    ThrowSystemError(error, "cannot build the access list of", path);
  const DWORD error = SetNamedSecurityInfoW(const_cast<LPWSTR>(wide.c_str()), SE_FILE_OBJECT,
                                            DACL_SECURITY_INFORMATION, nullptr, nullptr, merged, nullptr);
  LocalFree(merged);
  if (error != ERROR_SUCCESS) ThrowSystemError(error, "cannot write the access list of", path);
}

bool IsOpenToAllUsers(const std::string& path) {
  try {
    const std::wstring wide = WideFromUtf8(path);
    const EveryoneSid everyone;
    Dacl dacl;
    return ReadDacl(wide, dacl) == ERROR_SUCCESS && Grants(dacl.list, everyone.get(), IsFolder(wide));
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace halcyra
