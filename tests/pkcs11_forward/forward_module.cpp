// Test-only PKCS#11 module. The standard function list is the target module's own (every call
// goes straight to it); the extended list adds token information and token initialisation in
// the shape engine 5 calls them. Environment: VESK_TEST_FORWARD_TARGET names the target module,
// VESK_TEST_FORWARD_EXTENDED=fail makes the extended list call fail, VESK_TEST_FORWARD_LIST=gap
// hands out a standard list without C_Sign.

#include "libvesk/src/engine/pkcs11/extended_functions.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

using vesk::ExtendedFunctionList;
using vesk::ExtendedInitParameters;

namespace {

// Values the tests expect back through control code 18.
constexpr int32_t kInfoValue = 0x1234;
constexpr int32_t kInfoResult = 42;

CK_FUNCTION_LIST* TargetList() {
  static CK_FUNCTION_LIST* list = [] {
    const char* path = std::getenv("VESK_TEST_FORWARD_TARGET");
    void* library = dlopen(path != nullptr && *path != '\0' ? path : FORWARD_DEFAULT_TARGET, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return static_cast<CK_FUNCTION_LIST*>(nullptr);
    auto get = reinterpret_cast<CK_C_GetFunctionList>(dlsym(library, "C_GetFunctionList"));
    CK_FUNCTION_LIST* found = nullptr;
    if (get == nullptr || get(&found) != CKR_OK) return static_cast<CK_FUNCTION_LIST*>(nullptr);
    return found;
  }();
  return list;
}

void PutWord(uint8_t* record, size_t offset, int32_t value) { std::memcpy(record + offset, &value, sizeof value); }

CK_RV TokenInfo(CK_SLOT_ID slot, uint8_t* info) {
  uint32_t size = 0;
  std::memcpy(&size, info, sizeof size);
  if (size != vesk::kExtendedInfoSize) return CKR_ARGUMENTS_BAD;
  CK_TOKEN_INFO token;
  if (TargetList()->C_GetTokenInfo(slot, &token) != CKR_OK) return CKR_SLOT_ID_INVALID;
  PutWord(info, vesk::kExtendedInfoTypeOffset, 1);
  PutWord(info, vesk::kExtendedInfoRetriesOffset, 1);
  PutWord(info, vesk::kExtendedInfoValueOffset, kInfoValue);
  PutWord(info, vesk::kExtendedInfoResultOffset, kInfoResult);
  return CKR_OK;
}

// Initialises the token with the administrator PIN, then sets the user PIN.
CK_RV InitializeToken(CK_SLOT_ID slot, const uint8_t* pin, CK_ULONG pinLength, ExtendedInitParameters* parameters) {
  if (parameters == nullptr || parameters->size != sizeof *parameters || parameters->version != 1 ||
      parameters->label == nullptr || parameters->labelLength > 32 || parameters->adminPinLength != pinLength ||
      std::memcmp(parameters->adminPin, pin, pinLength) != 0) {
    return CKR_ARGUMENTS_BAD;
  }
  CK_FUNCTION_LIST* f = TargetList();
  CK_UTF8CHAR label[32];
  std::memset(label, ' ', sizeof label);
  std::memcpy(label, parameters->label, parameters->labelLength);
  auto* admin = const_cast<CK_UTF8CHAR*>(parameters->adminPin);
  CK_RV rv = f->C_InitToken(slot, admin, parameters->adminPinLength, label);
  if (rv != CKR_OK) return rv;
  CK_SESSION_HANDLE session;
  rv = f->C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &session);
  if (rv != CKR_OK) return rv;
  rv = f->C_Login(session, CKU_SO, admin, parameters->adminPinLength);
  if (rv == CKR_OK) {
    rv = f->C_InitPIN(session, const_cast<CK_UTF8CHAR*>(parameters->userPin), parameters->userPinLength);
    f->C_Logout(session);
  }
  f->C_CloseSession(session);
  return rv;
}

// Fills the first slot of the extended list, so that the two working functions sit at the
// positions the caller expects.
CK_RV Reserved() { return CKR_FUNCTION_NOT_SUPPORTED; }

ExtendedFunctionList extendedList = {{1, 0}, Reserved, InitializeToken, TokenInfo};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) CK_RV C_GetFunctionList(CK_FUNCTION_LIST_PTR_PTR list) {
  if (list == nullptr) return CKR_ARGUMENTS_BAD;
  CK_FUNCTION_LIST* target = TargetList();
  if (target == nullptr) return CKR_GENERAL_ERROR;
  const char* mode = std::getenv("VESK_TEST_FORWARD_LIST");
  if (mode != nullptr && std::strcmp(mode, "gap") == 0) {
    static CK_FUNCTION_LIST gapped;
    gapped = *target;
    gapped.C_Sign = nullptr;
    *list = &gapped;
    return CKR_OK;
  }
  *list = target;
  return CKR_OK;
}

__attribute__((visibility("default"))) CK_RV C_EX_GetFunctionListExtended(void** list) {
  const char* mode = std::getenv("VESK_TEST_FORWARD_EXTENDED");
  if (list == nullptr || (mode != nullptr && std::strcmp(mode, "fail") == 0)) {
    return CKR_FUNCTION_FAILED;
  }
  *list = &extendedList;
  return CKR_OK;
}

}  // extern "C"
