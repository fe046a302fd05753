/*
 * Gives everyone read and write access to a file or folder, plus traversal for folders, by editing
 * POSIX access lists. OpenToAllUsers first tests what is already granted and writes only the lists
 * that fall short; IsOpenToAllUsers runs the same tests without changing anything. A folder has
 * two lists: the access list governs the folder itself, and the default list is inherited by what
 * is created in it. Where the file system has no access lists, plain mode bits take their place.
 */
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

// What "everyone" gets: folders are traversed, files are not made executable.
struct Grant {
  bool traverse;
};

// The mask belongs here because it caps the group entry and all named entries: with a read-only
// mask, write permission granted to the group would have no effect.
bool IsBaseEntry(acl_tag_t tag) {
  return tag == ACL_USER_OBJ || tag == ACL_GROUP_OBJ || tag == ACL_OTHER || tag == ACL_MASK;
}

bool PermsetGrants(acl_permset_t perms, Grant grant) {
  // acl_get_perm returns 1 for set, 0 for clear and -1 for an error; comparing with 1 makes an
  // error count as not granted.
  return ::acl_get_perm(perms, ACL_READ) == 1 && ::acl_get_perm(perms, ACL_WRITE) == 1 &&
         (!grant.traverse || ::acl_get_perm(perms, ACL_EXECUTE) == 1);
}

// Calls `visit(tag, permset)` for the owner, group, other and mask entries.
template <typename Visit>
bool ForEachBaseEntry(acl_t acl, Visit visit) {
  acl_entry_t entry;
  // Asking for the first entry restarts the walk, so the same list can be tested and then edited.
  for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    acl_permset_t perms;
    if (::acl_get_tag_type(entry, &tag) != 0 || ::acl_get_permset(entry, &perms) != 0) return false;
    if (IsBaseEntry(tag) && !visit(tag, perms)) return false;
  }
  return true;
}

bool AclGrants(acl_t acl, Grant grant) {
  // A list without entries would pass the loop unchallenged. Requiring an entry for others keeps
  // it from counting as granted.
  bool sawOther = false;
  const bool all = ForEachBaseEntry(acl, [&](acl_tag_t tag, acl_permset_t perms) {
    sawOther |= tag == ACL_OTHER;
    return PermsetGrants(perms, grant);
  });
  return all && sawOther;
}

// Adds the grant to the base entries; named user and group entries keep what they have.
bool AddGrant(acl_t acl, Grant grant) {
  return ForEachBaseEntry(acl, [&](acl_tag_t, acl_permset_t perms) {
    // The permission set refers to the entry inside the list, so this edits the list in memory;
    // the file changes only when WriteAcl is called.
    const bool added = ::acl_add_perm(perms, ACL_READ) == 0 && ::acl_add_perm(perms, ACL_WRITE) == 0 &&
                       (!grant.traverse || ::acl_add_perm(perms, ACL_EXECUTE) == 0);
    return added;
  });
}

bool NoAclSupport(int error) { return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS; }

mode_t WantedModeBits(Grant grant) { return grant.traverse ? 0777 : 0666; }

// File systems without access lists get the permission bits alone; new files then follow the
// creator's umask, which is the best such a file system allows.
void OpenByModeOnly(const std::string& path, const struct stat& st, Grant grant) {
  const mode_t wanted = WantedModeBits(grant);
  // Returning early matters for callers who do not own the path, as chmod would fail for them even
  // when nothing had to change.
  if ((st.st_mode & wanted) == wanted) return;
  // Bits are added and none removed, so a sticky folder stays sticky: 01755 becomes 01777.
  if (::chmod(path.c_str(), (st.st_mode & 07777) | wanted) != 0) ThrowSystemError("cannot change the permissions of", path);
}

struct stat StatOrThrow(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) ThrowSystemError("cannot read the access list of", path);
  return st;
}

AclPtr ReadAcl(const std::string& path, acl_type_t type) { return AclPtr(::acl_get_file(path.c_str(), type)); }

bool DefaultAclGrants(const std::string& path, Grant grant) {
  // A folder without a default list gives an empty list rather than null, so the entry count is
  // tested as well. A list that cannot be read counts as not granted.
  const AclPtr defaults = ReadAcl(path, ACL_TYPE_DEFAULT);
  return defaults && ::acl_entries(defaults.get()) > 0 && AclGrants(defaults.get(), grant);
}

void WriteAcl(const std::string& path, acl_type_t type, acl_t acl) {
  if (::acl_set_file(path.c_str(), type, acl) != 0) ThrowSystemError("cannot write the access list of", path);
}

}  // namespace

void OpenToAllUsers(const std::string& path) {
  const struct stat st = StatOrThrow(path);
  const bool folder = S_ISDIR(st.st_mode);
  const Grant grant{folder};

  AclPtr access = ReadAcl(path, ACL_TYPE_ACCESS);
  if (!access) {
    // errno still holds the failure of ReadAcl here. Only missing support leads to the mode bits;
    // other errors are thrown.
    if (NoAclSupport(errno)) return OpenByModeOnly(path, st, grant);
    ThrowSystemError("cannot read the access list of", path);
  }
  const bool accessGranted = AclGrants(access.get(), grant);
  // Whatever a folder holds should inherit full access for everyone, files without execute.
  const bool defaultGranted = !folder || DefaultAclGrants(path, Grant{true});
  // Nothing is written when both lists already suffice, so a user who may not change them can
  // still call this on an opened path.
  if (accessGranted && defaultGranted) return;

  // The access list is completed first, because the step below may copy it as the start of the
  // default list.
  if (!accessGranted) {
    if (!AddGrant(access.get(), grant)) ThrowSystemError("cannot build the access list of", path);
    WriteAcl(path, ACL_TYPE_ACCESS, access.get());
  }
  if (!defaultGranted) {
    AclPtr defaults = ReadAcl(path, ACL_TYPE_DEFAULT);
    // A default list needs owner, group and other entries to be valid. Copying the access list
    // supplies them, together with its named entries.
    if (!defaults || ::acl_entries(defaults.get()) <= 0) defaults.reset(::acl_dup(access.get()));
    // Execute is granted even though files inherit this list: the mode requested at creation
    // limits the result, so a file created with 0666 gets read and write only.
    if (!defaults || !AddGrant(defaults.get(), Grant{true})) ThrowSystemError("cannot build the access list of", path);
    WriteAcl(path, ACL_TYPE_DEFAULT, defaults.get());
  }
}

bool IsOpenToAllUsers(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  const bool folder = S_ISDIR(st.st_mode);
  const Grant grant{folder};
  const AclPtr access = ReadAcl(path, ACL_TYPE_ACCESS);
  if (!access) {
    const mode_t wanted = WantedModeBits(grant);
    // A list that is unreadable for another reason yields false, even if the mode bits would be
    // enough.
    return NoAclSupport(errno) && (st.st_mode & wanted) == wanted;
  }
  return AclGrants(access.get(), grant) && (!folder || DefaultAclGrants(path, Grant{true}));
}

}  // namespace halcyra
