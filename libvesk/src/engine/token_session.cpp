/*
 * Gathers ten bytes of changing process state and hands them to the token's random generator.
 */
#include "libvesk/src/engine/token_session.h"

#include <pthread.h>

#include <cstdlib>
#include <ctime>

namespace vesk::token {

void SeedTokenRandom(TokenContext& context) {
  uint8_t seed[10];
  const auto now = static_cast<uint32_t>(std::time(nullptr));
  const auto thread = static_cast<uint32_t>(pthread_self());
  const auto noise = static_cast<uint16_t>(std::rand());
  // Bytes 0 to 3 hold the time, 4 to 7 the thread value cut to 32 bits, 8 and 9 the noise.
  std::memcpy(seed, &now, 4);
  std::memcpy(seed + 4, &thread, 4);
  std::memcpy(seed + 8, &noise, 2);
  WithSession(context, false, [&](TokenSession& session) -> int {
    session.f()->C_SeedRandom(session.handle(), seed, sizeof seed);
    return CRYPT_OK;
  });
}

}  // namespace vesk::token
