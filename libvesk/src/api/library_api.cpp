// Library lifecycle, control codes and the handle calls every engine shares.

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/api_guard.h"
#include "libvesk/src/core/kernel_setting.h"
#include "libvesk/src/core/library_state.h"
#include "libvesk/src/engine/engine_table.h"
#include "libvesk/src/engine/software_engine.h"
#include "libvesk/src/engine/system_engine.h"
#include "libvesk/src/engine/token_engines.h"
#include "libvesk/src/format/crc24.h"

#include <cstring>

namespace vesk {
namespace {

int Control(int engine, int code, const ControlArguments& arguments) {
  const CryptEngine* row = FindEngine(engine);
  if (row == nullptr) return CRYPT_ERR_ENGINE_TYPE;
  if (code == CRYPT_CTRL_PRESENT) return row->present != 0 ? 1 : 0;
  if (code == CRYPT_CTRL_STATUS) return row->status;
  if (row->control == nullptr) return CRYPT_ERR_UNSUPPORTED;
  return row->control(code, arguments);
}

int ControlWith(int engine, int code, std::initializer_list<intptr_t> values) {
  ControlArguments arguments;
  for (const intptr_t value : values) arguments.values[static_cast<size_t>(arguments.count++)] = value;
  return Control(engine, code, arguments);
}

// Rounds up to a multiple of 8, so 1023 becomes 1024 and 1024 stays. Negative values are error
// codes and pass through; rounding would turn -5 into 0 and hide the error.
int RoundUpToBytes(int bits) { return bits < 0 ? bits : (bits + 7) / 8 * 8; }

}  // namespace
}  // namespace vesk

using namespace vesk;

extern "C" {

int Crypt_Initialize(void) {
  return Guarded([] {
    if (!ApplyKernelSetting()) return CRYPT_ERR_UNSUPPORTED;
    EngineTable& engines = Engines();
    engines.fill(CryptEngine{});
    LibraryCrc24Table().Build();
    InstallSoftwareEngine(engines[CRYPT_ENGINE_SOFTWARE]);
    InstallTokenEngine(engines[CRYPT_ENGINE_ETOKEN], CRYPT_ENGINE_ETOKEN);
    InstallTokenEngine(engines[CRYPT_ENGINE_EXTENDED_TOKEN], CRYPT_ENGINE_EXTENDED_TOKEN);
    InstallTokenEngine(engines[CRYPT_ENGINE_ISBC_TOKEN], CRYPT_ENGINE_ISBC_TOKEN);
    InstallSystemEngine(engines[CRYPT_ENGINE_SYSTEM]);
    return CRYPT_OK;
  });
}

int Crypt_Done(void) {
  return Guarded([] {
    EngineTable& engines = Engines();
    RemoveSoftwareEngine(engines[CRYPT_ENGINE_SOFTWARE]);
    RemoveTokenEngine(engines[CRYPT_ENGINE_ETOKEN]);
    RemoveTokenEngine(engines[CRYPT_ENGINE_EXTENDED_TOKEN]);
    RemoveTokenEngine(engines[CRYPT_ENGINE_ISBC_TOKEN]);
    RemoveSystemEngine(engines[CRYPT_ENGINE_SYSTEM]);
    engines.fill(CryptEngine{});
    std::vector<char>().swap(Library().detachedText);
    return CRYPT_OK;
  });
}

int Crypt_Ctrl_Null(int engine, int code) {
  return Guarded([&] { return ControlWith(engine, code, {}); });
}

int Crypt_Ctrl_Int(int engine, int code, int value) {
  return Guarded([&] { return ControlWith(engine, code, {value}); });
}

int Crypt_Ctrl_Ptr(int engine, int code, void* value) {
  return Guarded([&] { return ControlWith(engine, code, {reinterpret_cast<intptr_t>(value)}); });
}

int Crypt_Ctrl_String(int engine, int code, const char* value) {
  return Guarded([&] { return ControlWith(engine, code, {reinterpret_cast<intptr_t>(value)}); });
}

int Crypt_Ctrl_Args(int engine, int code, intptr_t value1, intptr_t value2, intptr_t value3) {
  return Guarded([&] { return ControlWith(engine, code, {value1, value2, value3}); });
}

int Crypt_SetHashAlg(int hashAlg) {
  return Guarded([&] {
    if (hashAlg != CRYPT_HASH_MD5 && hashAlg != CRYPT_HASH_SHA256) return CRYPT_ERR_ALGORITHM;
    Library().hashSelector = hashAlg;
    return CRYPT_OK;
  });
}

int Crypt_GetKeyBits(const CryptKeyHandle* key) {
  return Guarded([&] {
    RequireArguments(key);
    const CryptEngine& row = RequirePresentEngine(key->engine);
    if (row.control == nullptr) return CRYPT_ERR_UNSUPPORTED;
    ControlArguments arguments;
    arguments.values[0] = reinterpret_cast<intptr_t>(key);
    arguments.count = 1;
    return RoundUpToBytes(row.control(CRYPT_CTRL_KEY_BITS, arguments));
  });
}

int Crypt_CloseKey(CryptKeyHandle* key) {
  return Guarded([&] {
    RequireArguments(key);
    const CryptEngine& row = RequirePresentEngine(key->engine);
    int result = CRYPT_ERR_KEY_UNUSABLE;
    if (key->kind == CRYPT_KEY_SECRET || key->kind == CRYPT_KEY_PUBLIC) {
      const auto close = key->kind == CRYPT_KEY_SECRET ? row.close_secret : row.close_public;
      if (close == nullptr) return CRYPT_ERR_UNSUPPORTED;
      result = close(*key);
    }
    std::memset(key, 0, sizeof *key);
    return result;
  });
}

}  // extern "C"
