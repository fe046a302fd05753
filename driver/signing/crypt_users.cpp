#include "driver/signing/crypt_users.h"

#include <mutex>

#include "driver/signing/crypt_library.h"

namespace halcyra {
namespace {

std::mutex gCryptUsersLock;
int gCryptUsers = 0;

}  // namespace

bool JoinCryptUsers(std::string& text) {
  std::lock_guard guard(gCryptUsersLock);
  if (gCryptUsers == 0 && !CheckCryptResult(Vesk().Crypt_Initialize(), text)) return false;
  ++gCryptUsers;
  return true;
}

void LeaveCryptUsers() {
  std::lock_guard guard(gCryptUsersLock);
  if (--gCryptUsers == 0) {
    std::string ignored;
    CheckCryptResult(Vesk().Crypt_Done(), ignored);
  }
}

}  // namespace halcyra
