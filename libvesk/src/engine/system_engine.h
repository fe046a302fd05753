#pragma once

#include "libvesk/src/engine/crypt_engine.h"

namespace vesk {

// Row 3, the system provider: present and ready; it knows no control code besides the two
// every row answers.
void InstallSystemEngine(CryptEngine& row);
void RemoveSystemEngine(CryptEngine& row);

}  // namespace vesk
