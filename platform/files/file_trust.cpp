#include "platform/files/file_trust.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace halcyra::files {
namespace {

constexpr uint32_t kRoot = 0;

// The system's databases may be large (directory services): the buffer grows as asked.
template <typename Entry, typename Lookup>
bool LookUp(Lookup lookup, Entry& entry, std::vector<char>& buffer) {
  buffer.resize(4096);
  for (;;) {
    Entry* found = nullptr;
    const int error = lookup(&entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < (1u << 24)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    return error == 0 && found != nullptr;
  }
}

bool IsGroupMember(uid_t user, gid_t group) {
  passwd account{};
  std::vector<char> accountBuffer;
  if (!LookUp([&](passwd* e, char* b, size_t n, passwd** r) { return ::getpwuid_r(user, e, b, n, r); }, account,
              accountBuffer)) {
    return false;
  }
  if (account.pw_gid == group) return true;
  ::group entry{};
  std::vector<char> groupBuffer;
  if (!LookUp([&](::group* e, char* b, size_t n, ::group** r) { return ::getgrgid_r(group, e, b, n, r); }, entry,
              groupBuffer)) {
    return false;
  }
  for (char** member = entry.gr_mem; member && *member; ++member) {
    if (std::strcmp(*member, account.pw_name) == 0) return true;
  }
  return false;
}

bool TrustedOwner(uint32_t owner, const TrustRule& rule) {
  return owner == kRoot || owner == rule.caller || (rule.trustedOwner && rule.trustedOwner(owner));
}

}  // namespace

TrustRule TrustRuleFor(const std::string& sharedRoot) {
  TrustRule rule;
  rule.caller = static_cast<uint32_t>(::geteuid());
  struct stat info {};
  // A root its group may not write to shares nothing with that group (a home folder's
  // primary group, say).
  if (::stat(sharedRoot.c_str(), &info) == 0 && (info.st_mode & S_IWGRP) != 0) {
    const gid_t group = info.st_gid;
    rule.trustedOwner = [group](const AccountId& owner) { return IsGroupMember(static_cast<uid_t>(owner), group); };
  }
  return rule;
}

Status CheckTrusted(const Folder& folder, const File& file, const TrustRule& rule) {
  struct stat fileInfo {};
  struct stat folderInfo {};
  if (::fstat(static_cast<int>(file.handle()), &fileInfo) != 0) return Status::System(errno);
  if (::fstat(static_cast<int>(folder.handle()), &folderInfo) != 0) return Status::System(errno);
  if (!TrustedOwner(fileInfo.st_uid, rule)) return {Problem::ForeignOwner, 0};
  if ((fileInfo.st_mode & S_IWOTH) != 0) return {Problem::WritableByOthers, 0};
  if (!TrustedOwner(folderInfo.st_uid, rule)) return {Problem::FolderForeignOwner, 0};
  if ((folderInfo.st_mode & S_IWOTH) != 0) return {Problem::FolderWritableByOthers, 0};
  return {};
}

}  // namespace halcyra::files
