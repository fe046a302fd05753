#pragma once
// Names of the machine, the account and the login session, as the base log names its files.
#include <cstdint>
#include <string>

namespace halcyra {

inline constexpr uint32_t kUnknownSession = 9999;

// The host name, read once and kept.
std::string ComputerName();

// The name of the account the process runs under (effective user), read anew on every call;
// the numeric user id when the account has no entry in the user database.
std::string UserName();

// The audit login session of the process: every process of one login shares it, across
// terminals, which makes it the counterpart of a logon session number. kUnknownSession when the
// process belongs to no login session (services, most containers) or it cannot be read.
uint32_t SessionNumber();

}  // namespace halcyra
