#include "driver/support/folder_access.h"

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <system_error>

namespace halcyra {
namespace {

struct AclFree {
  void operator()(acl_t acl) const { ::acl_free(acl); }
};
using AclPtr = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

// Reads errno, so it must be called before another call can overwrite the failed one's code.
[[noreturn]] void ThrowSystemError(const std::string& what, const std::string& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path);
}

// What the owner and the group get: folders are traversed, files are not made executable.
struct Grant {
  bool traverse;
};

bool Granted(acl_permset_t perms, Grant grant) {
  return ::acl_get_perm(perms, ACL_READ) == 1 && ::acl_get_perm(perms, ACL_WRITE) == 1 &&
         (!grant.traverse || ::acl_get_perm(perms, ACL_EXECUTE) == 1);
}

bool NothingGranted(acl_permset_t perms) {
  return ::acl_get_perm(perms, ACL_READ) == 0 && ::acl_get_perm(perms, ACL_WRITE) == 0 &&
         ::acl_get_perm(perms, ACL_EXECUTE) == 0;
}

bool IsSharedEntry(acl_tag_t tag) { return tag == ACL_USER_OBJ || tag == ACL_GROUP_OBJ || tag == ACL_MASK; }

// Calls `visit(tag, permset)` for the owner, group, other and mask entries; named user and
// group entries keep what they have.
template <typename Visit>
bool ForEachBaseEntry(acl_t acl, Visit visit) {
  acl_entry_t entry;
  for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    acl_permset_t perms;
    if (::acl_get_tag_type(entry, &tag) != 0 || ::acl_get_permset(entry, &perms) != 0) return false;
    if ((IsSharedEntry(tag) || tag == ACL_OTHER) && !visit(tag, perms)) return false;
  }
  return true;
}

bool AclIsShared(acl_t acl, Grant grant) {
  bool sawOther = false;
  const bool all = ForEachBaseEntry(acl, [&](acl_tag_t tag, acl_permset_t perms) {
    if (tag != ACL_OTHER) return Granted(perms, grant);
    sawOther = true;
    return NothingGranted(perms);
  });
  return all && sawOther;
}

bool ShareAcl(acl_t acl, Grant grant) {
  return ForEachBaseEntry(acl, [&](acl_tag_t tag, acl_permset_t perms) {
    if (tag == ACL_OTHER) return ::acl_clear_perms(perms) == 0;
    return ::acl_add_perm(perms, ACL_READ) == 0 && ::acl_add_perm(perms, ACL_WRITE) == 0 &&
           (!grant.traverse || ::acl_add_perm(perms, ACL_EXECUTE) == 0);
  });
}

bool NoAclSupport(int error) { return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS; }

// Folders keep their group for what is made in them.
mode_t WantedMode(Grant grant) { return grant.traverse ? 02770 : 0660; }

// The set-group-id bit is asked for, not required: the system drops it for an owner outside the
// folder's group.
bool ModeIsShared(mode_t mode, Grant grant) { return (mode & 0777) == (WantedMode(grant) & 0777); }

void SetModeBits(const std::string& path, const struct stat& st, Grant grant) {
  if (ModeIsShared(st.st_mode, grant)) return;
  if (::chmod(path.c_str(), (st.st_mode & (S_ISVTX | S_ISGID)) | WantedMode(grant)) != 0)
    ThrowSystemError("cannot change the permissions of", path);
}

struct stat StatOrThrow(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) ThrowSystemError("cannot read the access list of", path);
  return st;
}

AclPtr ReadAcl(const std::string& path, acl_type_t type) { return AclPtr(::acl_get_file(path.c_str(), type)); }

bool DefaultAclShared(const std::string& path) {
  const AclPtr defaults = ReadAcl(path, ACL_TYPE_DEFAULT);
  return defaults && ::acl_entries(defaults.get()) > 0 && AclIsShared(defaults.get(), Grant{true});
}

void WriteAcl(const std::string& path, acl_type_t type, acl_t acl) {
  if (::acl_set_file(path.c_str(), type, acl) != 0) ThrowSystemError("cannot write the access list of", path);
}

}  // namespace

void OpenToGroup(const std::string& path) {
  const struct stat st = StatOrThrow(path);
  const Grant grant{S_ISDIR(st.st_mode)};
  // The bits first: writing an access list keeps the set-group-id bit, a chmod after it would
  // narrow the list's mask.
  SetModeBits(path, st, grant);

  AclPtr access = ReadAcl(path, ACL_TYPE_ACCESS);
  if (!access) {
    if (NoAclSupport(errno)) return;  // the bits alone, as such a file system allows
    ThrowSystemError("cannot read the access list of", path);
  }
  if (!AclIsShared(access.get(), grant)) {
    if (!ShareAcl(access.get(), grant)) ThrowSystemError("cannot build the access list of", path);
    WriteAcl(path, ACL_TYPE_ACCESS, access.get());
  }
  if (grant.traverse && !DefaultAclShared(path)) {
    AclPtr defaults = ReadAcl(path, ACL_TYPE_DEFAULT);
    if (!defaults || ::acl_entries(defaults.get()) <= 0) defaults.reset(::acl_dup(access.get()));
    if (!defaults || !ShareAcl(defaults.get(), Grant{true})) ThrowSystemError("cannot build the access list of", path);
    WriteAcl(path, ACL_TYPE_DEFAULT, defaults.get());
  }
}

bool IsOpenToGroup(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  const Grant grant{S_ISDIR(st.st_mode)};
  if (!ModeIsShared(st.st_mode, grant)) return false;
  const AclPtr access = ReadAcl(path, ACL_TYPE_ACCESS);
  if (!access) return NoAclSupport(errno);
  return AclIsShared(access.get(), grant) && (!grant.traverse || DefaultAclShared(path));
}

}  // namespace halcyra
