/*
 * Creates a throwaway SoftHSM2 token and steers the library's token engines to it. The parts talk
 * through environment variables, so order matters: construct SoftHsmToken, call UseTestModule,
 * start the library, then call PrepareTokenEngine to set the PIN and select the slot.
 */
#include "tests/libvesk_tokens/softhsm_token.h"

#include "libvesk/src/engine/token_engines.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vesk::test {

SoftHsmToken::SoftHsmToken() {
  char pattern[] = "/tmp/vesk-softhsm-XXXXXX";
  // mkdtemp fills in the X's in place, hence the writable array. On failure the folder name stays
  // empty, ready() stays false and the destructor has nothing to remove.
  if (mkdtemp(pattern) == nullptr) return;
  folder_ = pattern;
  std::filesystem::create_directory(folder_ + "/tokens");
  const std::string config = folder_ + "/softhsm2.conf";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // tool reads it.
  std::ofstream(config) << "directories.tokendir = " << folder_ << "/tokens\n"
                        << "objectstore.backend = file\nlog.level = ERROR\n";
  setenv("SOFTHSM2_CONF", config.c_str(), 1);
  const std::string command = std::string(VESK_TEST_SOFTHSM_UTIL) + " --init-token --free --label " + kTokenLabel +
                              " --so-pin " + kUserPin + " --pin " + kUserPin + " >/dev/null 2>&1";
  ready_ = std::system(command.c_str()) == 0;
}

SoftHsmToken::~SoftHsmToken() {
  if (!folder_.empty()) {
    std::error_code ignored;
    // The error_code form does not throw, which matters in a destructor.
    std::filesystem::remove_all(folder_, ignored);
  }
}

void UseTestModule(int engine) {
  setenv("VESK_TEST_FORWARD_TARGET", VESK_TEST_SOFTHSM_MODULE, 1);
  switch (engine) {
    case CRYPT_ENGINE_ETOKEN: setenv(kETokenModuleVariable, VESK_TEST_SOFTHSM_MODULE, 1); break;
    case CRYPT_ENGINE_EXTENDED_TOKEN: setenv(kExtendedTokenModuleVariable, VESK_TEST_FORWARD_MODULE, 1); break;
    case CRYPT_ENGINE_ISBC_TOKEN: setenv(kIsbcTokenModuleVariable, VESK_TEST_SOFTHSM_MODULE, 1); break;
    default: break;
  }
}

int FindSlotByLabel(int engine, const std::string& label) {
  const int count = Crypt_Ctrl_Null(engine, CRYPT_CTRL_SLOT_COUNT);
  for (int index = 0; index < count; ++index) {
    char name[80] = {};
    const int written =
        Crypt_Ctrl_Args(engine, CRYPT_CTRL_TOKEN_NAME, index, reinterpret_cast<intptr_t>(name), sizeof name);
    if (written <= 0) continue;
    const std::string text(name, static_cast<size_t>(written));
    // The name comes as model, backslash, label; only the part after the first backslash is
    // compared.
    const size_t slash = text.find('\\');
    if (slash != std::string::npos && text.substr(slash + 1) == label) return index;
  }
  return -1;
}

bool PrepareTokenEngine(int engine, const char* pin) {
  if (Crypt_Ctrl_String(engine, CRYPT_CTRL_SET_PIN, pin) != CRYPT_OK) return false;
  const int slot = FindSlotByLabel(engine, kTokenLabel);
  return slot >= 0 && Crypt_Ctrl_Int(engine, CRYPT_CTRL_SELECT_SLOT, slot) == CRYPT_OK;
}

}  // namespace vesk::test
