#pragma once
// Whether a file in a shared folder may decide anything: owned by the system, by the calling
// account or by an account the rule trusts (a member of the data root's group), not writable
// by everyone, and its folder neither. OpenSSH's rule for key files, widened to one group so
// that every cashier account of a machine shares one catalog. Checked on the open handles, so
// the file judged is the file read.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/files/file_handles.h"

namespace halcyra::files {

#ifdef _WIN32
using AccountId = std::string;  // the security identifier in its text form, "S-1-5-..."
#else
using AccountId = uint32_t;  // the user id
#endif

struct TrustRule {
  AccountId caller{};
  // Owners besides the system's own accounts and the caller; none when empty.
  std::function<bool(const AccountId&)> trustedOwner;
};

// The calling account, trusting the members of the group that shares `sharedRoot` (the group
// owning it, when it may write there; on Windows the local group "halcyra" when it exists).
TrustRule TrustRuleFor(const std::string& sharedRoot);

Status CheckTrusted(const Folder& folder, const File& file, const TrustRule& rule);

}  // namespace halcyra::files
