#include "libvesk/src/engine/token_control.h"

#include "libvesk/src/core/wiped_buffer.h"
#include "libvesk/src/engine/token_session.h"
#include "libvesk/src/platform/code_page.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vesk::token {
namespace {

constexpr char kDataApplication[] = "veskPG";
constexpr CK_ULONG kHwFeatureTokenInfo = 0x80005002UL;
constexpr CK_ATTRIBUTE_TYPE kTokenInfoResult = 0x80001110UL;
constexpr CK_ATTRIBUTE_TYPE kTokenInfoValue = 0x80001112UL;

// Engine 6 takes its PIN in the platform's 8-bit code page.
void StoreIsbcPin(TokenContext& context, const char* pin) {
  // A PIN that does not convert completely is cut where it stops.
  Utf8ToCp1251(pin, context.pin, context.pinLimit());
  context.pin[context.pinLimit()] = '\0';
}

int SetPin(TokenContext& context, const char* pin) {
  context.WipePin();
  if (pin == nullptr || *pin == '\0') return CRYPT_OK;
  if (context.isbc()) {
    StoreIsbcPin(context, pin);
  } else {
    std::memcpy(context.pin, pin, strnlen(pin, context.pinLimit()));
  }
  return CRYPT_OK;
}

int LoadModule(TokenContext& context, const char* path) {
  if (path == nullptr || *path == '\0') return CRYPT_ERR_ARGS;
  context.modulePath = path;
  context.module.Unload();
  context.extended = nullptr;
  const int32_t result = context.module.Load(path);
  if (result == kModuleLoaded) SeedTokenRandom(context);
  context.row->status = result;
  return CRYPT_OK;
}

int SlotCount(TokenContext& context) {
  CK_ULONG count = 0;
  if (context.functions()->C_GetSlotList(CK_TRUE, nullptr, &count) != CKR_OK) return 0;
  return static_cast<int>(std::min<CK_ULONG>(count, 0x7fffffff));
}

size_t TrimmedLength(const CK_UTF8CHAR* text, size_t length) {
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) --length;
  return length;
}

int TokenName(TokenContext& context, int index, char* output, intptr_t size) {
  CK_SLOT_ID slot;
  if (!SlotAt(context, index, slot)) return CRYPT_ERR_ARGS;
  CK_TOKEN_INFO info;
  if (context.functions()->C_GetTokenInfo(slot, &info) != CKR_OK) return CRYPT_ERR_MEMORY;
  if (output == nullptr || size <= 0) return CRYPT_ERR_ARGS;
  std::string text(reinterpret_cast<const char*>(info.model), TrimmedLength(info.model, sizeof info.model));
  text += '\\';
  text.append(reinterpret_cast<const char*>(info.label), TrimmedLength(info.label, sizeof info.label));
  const size_t written = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(output, text.data(), written);
  output[written] = '\0';
  return static_cast<int>(written);
}

// The serial after "halcy": 0 when anything but digits follows or the number overflows.
uint32_t LabelSerial(const char* digits) {
  uint64_t serial = 0;
  for (const char* c = digits; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return 0;
    serial = serial * 10 + static_cast<uint64_t>(*c - '0');
    if (serial > 0xffffffffULL) return 0;
  }
  return static_cast<uint32_t>(serial);
}

int ListKeys(TokenContext& context, CK_OBJECT_CLASS objectClass, CryptKeyHandle* entries, intptr_t capacity) {
  return WithSession(context, true, [&](TokenSession& session) -> int {
    if (entries == nullptr || capacity <= 0) return 0;
    CK_BBOOL yes = CK_TRUE;
    CK_ATTRIBUTE filter[] = {
        {CKA_CLASS, &objectClass, sizeof objectClass},
        {CKA_TOKEN, &yes, sizeof yes},
    };
    std::vector<CK_OBJECT_HANDLE> objects;
    if (!session.FindAll(filter, 2, objects)) return 0;
    int listed = 0;
    for (const CK_OBJECT_HANDLE object : objects) {
      if (listed >= capacity) break;
      char name[kListedValueSize];
      char label[kListedValueSize];
      const CK_ATTRIBUTE_TYPE nameType = context.isbc() ? CKA_ID : CKA_SUBJECT;
      if (!session.ReadText(object, nameType, name, sizeof name) ||
          !session.ReadText(object, CKA_LABEL, label, sizeof label) ||
          std::strncmp(label, kLabelPrefix, kLabelPrefixLength) != 0) {
        continue;
      }
      CryptKeyHandle& entry = entries[listed++];
      entry.serial = LabelSerial(label + kLabelPrefixLength);
      std::memset(entry.name, 0, sizeof entry.name);
      std::memcpy(entry.name, name, strnlen(name, kTokenNameLength));
    }
    return listed;
  });
}

int DeleteKey(TokenContext& context, uint32_t serial) {
  return WithSession(context, true, [&](TokenSession& session) -> int {
    return session.DeleteLabelled(serial) ? CRYPT_OK : CRYPT_ERR_ARGS;
  });
}

int ReadData(TokenContext& context, const char* label, uint8_t* output, intptr_t size) {
  return WithSession(context, true, [&](TokenSession& session) -> int {
    if (label == nullptr) return CRYPT_ERR_ARGS;
    CK_OBJECT_HANDLE object;
    if (!session.FindData(label, object)) return CRYPT_ERR_FILE_NOT_FOUND;
    CK_ATTRIBUTE attribute = {CKA_VALUE, nullptr, 0};
    if (session.f()->C_GetAttributeValue(session.handle(), object, &attribute, 1) != CKR_OK ||
        attribute.ulValueLen == CK_UNAVAILABLE_INFORMATION) {
      return CRYPT_ERR_FILE_READ;
    }
    if (output == nullptr || size <= 0 || attribute.ulValueLen >= static_cast<CK_ULONG>(size) ||
        attribute.ulValueLen > 0x7fffffff) {
      return CRYPT_ERR_MEMORY;
    }
    attribute.pValue = output;
    if (session.f()->C_GetAttributeValue(session.handle(), object, &attribute, 1) != CKR_OK) {
      return CRYPT_ERR_FILE_READ;
    }
    return static_cast<int>(attribute.ulValueLen);
  });
}

int WriteData(TokenContext& context, const char* label, const uint8_t* data, intptr_t length) {
  return WithSession(context, true, [&](TokenSession& session) -> int {
    if (label == nullptr || length < 0 || (data == nullptr && length > 0)) {
      return CRYPT_ERR_ARGS;
    }
    auto* value = const_cast<uint8_t*>(data);
    const auto valueLength = static_cast<CK_ULONG>(length);
    CK_OBJECT_HANDLE object;
    if (session.FindData(label, object)) {
      CK_ATTRIBUTE attribute = {CKA_VALUE, value, valueLength};
      const CK_RV rv = session.f()->C_SetAttributeValue(session.handle(), object, &attribute, 1);
      return rv == CKR_OK ? CRYPT_OK : CRYPT_ERR_FILE_WRITE;
    }
    CK_OBJECT_CLASS objectClass = CKO_DATA;
    CK_BBOOL yes = CK_TRUE;
    CK_ATTRIBUTE attributes[] = {
        {CKA_CLASS, &objectClass, sizeof objectClass},
        {CKA_LABEL, const_cast<char*>(label), CK_ULONG(std::strlen(label))},
        {CKA_VALUE, value, valueLength},
        {CKA_APPLICATION, const_cast<char*>(kDataApplication), sizeof kDataApplication - 1},
        {CKA_TOKEN, &yes, sizeof yes},
        {CKA_PRIVATE, &yes, sizeof yes},
    };
    return session.f()->C_CreateObject(session.handle(), attributes, 6, &object) == CKR_OK ? CRYPT_OK
                                                                                           : CRYPT_ERR_FILE_CREATE;
  });
}

int DeleteData(TokenContext& context, const char* label) {
  return WithSession(context, true, [&](TokenSession& session) -> int {
    if (label == nullptr) return CRYPT_ERR_ARGS;
    CK_OBJECT_HANDLE object;
    if (!session.FindData(label, object)) return CRYPT_ERR_FILE_NOT_FOUND;
    const CK_RV rv = session.f()->C_DestroyObject(session.handle(), object);
    return rv == CKR_OK ? CRYPT_OK : CRYPT_ERR_FILE_WRITE;
  });
}

int32_t WordAt(const uint8_t* record, size_t offset) {
  int32_t word;
  std::memcpy(&word, record + offset, sizeof word);
  return word;
}

int TokenInfo(TokenContext& context, int32_t* value) {
  if (context.isbc()) return CRYPT_ERR_UNSUPPORTED;
  if (context.engine == CRYPT_ENGINE_EXTENDED_TOKEN) {
    CK_SLOT_ID slot;
    if (!SlotAt(context, context.slotIndex, slot)) return CRYPT_ERR_ARGS;
    if (context.extended == nullptr || context.extended->token_info == nullptr) return 0;
    uint8_t info[kExtendedInfoSize] = {};
    const uint32_t size = kExtendedInfoSize;
    std::memcpy(info, &size, sizeof size);
    if (context.extended->token_info(slot, info) != CKR_OK) return 0;
    if (value != nullptr) *value = WordAt(info, kExtendedInfoValueOffset);
    return WordAt(info, kExtendedInfoResultOffset);
  }
  TokenSession session(context);
  if (session.Open(false) != CRYPT_OK) return CRYPT_ERR_UNSUPPORTED;
  CK_OBJECT_CLASS objectClass = CKO_HW_FEATURE;
  CK_ULONG featureType = kHwFeatureTokenInfo;
  CK_ATTRIBUTE filter[] = {
      {CKA_CLASS, &objectClass, sizeof objectClass},
      {CKA_HW_FEATURE_TYPE, &featureType, sizeof featureType},
  };
  CK_OBJECT_HANDLE object;
  if (!session.FindFirst(filter, 2, object)) return CRYPT_ERR_UNSUPPORTED;
  uint32_t result = 0;
  uint32_t stored = 0;
  CK_ATTRIBUTE attributes[] = {
      {kTokenInfoResult, &result, sizeof result},
      {kTokenInfoValue, &stored, sizeof stored},
  };
  if (session.f()->C_GetAttributeValue(session.handle(), object, attributes, 2) != CKR_OK) {
    return CRYPT_ERR_UNSUPPORTED;
  }
  if (value != nullptr) *value = static_cast<int32_t>(stored);
  return static_cast<int>(result);
}

int PinFlag(TokenContext& context, CK_FLAGS flag) {
  CK_SLOT_ID slot;
  if (!SlotAt(context, context.slotIndex, slot)) return CRYPT_ERR_ARGS;
  return WithSession(context, false, [&](TokenSession& session) -> int {
    CK_TOKEN_INFO info;
    if (session.f()->C_GetTokenInfo(session.slot(), &info) != CKR_OK) return CRYPT_ERR_MEMORY;
    return (info.flags & flag) != 0 ? 1 : 0;
  });
}

int InitializeToken(TokenContext& context, int index) {
  if (context.extended == nullptr || context.extended->initialize_token == nullptr ||
      context.extended->token_info == nullptr) {
    return CRYPT_ERR_ENGINE_NOT_READY;
  }
  CK_SLOT_ID slot;
  if (!SlotAt(context, index, slot)) return CRYPT_ERR_ARGS;
  uint8_t info[kExtendedInfoSize] = {};
  const uint32_t size = kExtendedInfoSize;
  std::memcpy(info, &size, sizeof size);
  if (context.extended->token_info(slot, info) != CKR_OK) return CRYPT_ERR_ARGS;
  const int32_t kind = WordAt(info, kExtendedInfoTypeOffset);
  const bool strictPins = WordAt(info, kExtendedInfoFlagOffset) == 1 || kind == 2 || kind == 17;
  CK_FUNCTION_LIST* f = context.functions();
  CK_SESSION_HANDLE session;
  if (f->C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &session) != CKR_OK) {
    return CRYPT_ERR_ARGS;
  }
  auto* pin = reinterpret_cast<CK_UTF8CHAR*>(context.pin);
  const auto pinLength = static_cast<uint32_t>(strnlen(context.pin, sizeof context.pin));
  const int32_t retries = std::clamp(WordAt(info, kExtendedInfoRetriesOffset), 0, 64);
  for (int32_t attempt = 0; attempt < retries + 2; ++attempt) {
    f->C_Login(session, CKU_SO, pin, pinLength);
  }
  f->C_CloseAllSessions(slot);
  static const char kTokenLabel[] = "vesk";
  const uint32_t flags = strictPins ? 6 : 1;
  ExtendedInitParameters parameters = {static_cast<uint32_t>(sizeof parameters),
                                       1,
                                       pin,
                                       pinLength,
                                       pin,
                                       pinLength,
                                       3,
                                       flags,
                                       flags,
                                       10,
                                       10,
                                       kTokenLabel,
                                       sizeof kTokenLabel - 1};
  const CK_RV rv = context.extended->initialize_token(slot, pin, pinLength, &parameters);
  SecureWipe(&parameters, sizeof parameters);
  return rv == CKR_OK ? CRYPT_OK : CRYPT_ERR_MEMORY;
}

}  // namespace

int Control(TokenContext& context, int code, const ControlArguments& arguments) {
  const intptr_t* v = arguments.values.data();
  auto needs = [&](int count) { return arguments.count >= count; };
  if (context.isbc() && context.functions() == nullptr) return CRYPT_ERR_ENGINE_NOT_READY;
  switch (code) {
    case CRYPT_CTRL_SET_PIN: return SetPin(context, reinterpret_cast<const char*>(v[0]));
    case CRYPT_CTRL_LOAD_MODULE: return LoadModule(context, reinterpret_cast<const char*>(v[0]));
    case CRYPT_CTRL_SELECT_SLOT:
      if (v[0] < 0 || v[0] > 0x7fffffff) return CRYPT_ERR_ARGS;
      context.slotIndex = static_cast<int>(v[0]);
      return CRYPT_OK;
    default: break;
  }
  const bool known = (code >= CRYPT_CTRL_SLOT_COUNT && code <= CRYPT_CTRL_LIST_PUBLIC_KEYS) ||
                     (code >= CRYPT_CTRL_DELETE_KEY && code <= CRYPT_CTRL_PIN_LOCKED);
  if (!known) return CRYPT_ERR_UNSUPPORTED;
  if (code == CRYPT_CTRL_INIT_TOKEN && context.engine != CRYPT_ENGINE_EXTENDED_TOKEN) {
    return CRYPT_ERR_UNSUPPORTED;
  }
  if (context.functions() == nullptr) return CRYPT_ERR_ENGINE_NOT_READY;
  switch (code) {
    case CRYPT_CTRL_SLOT_COUNT: return SlotCount(context);
    case CRYPT_CTRL_TOKEN_NAME:
      if (!needs(3) || v[0] < 0 || v[0] > 0x7fffffff) return CRYPT_ERR_ARGS;
      return TokenName(context, static_cast<int>(v[0]), reinterpret_cast<char*>(v[1]), v[2]);
    case CRYPT_CTRL_LIST_SECRET_KEYS:
    case CRYPT_CTRL_LIST_PUBLIC_KEYS:
      if (!needs(2)) return CRYPT_ERR_ARGS;
      return ListKeys(context, code == CRYPT_CTRL_LIST_SECRET_KEYS ? CKO_PRIVATE_KEY : CKO_PUBLIC_KEY,
                      reinterpret_cast<CryptKeyHandle*>(v[0]), v[1]);
    case CRYPT_CTRL_DELETE_KEY: return DeleteKey(context, static_cast<uint32_t>(v[0]));
    case CRYPT_CTRL_INIT_TOKEN:
      if (v[0] < 0 || v[0] > 0x7fffffff) return CRYPT_ERR_ARGS;
      return InitializeToken(context, static_cast<int>(v[0]));
    case CRYPT_CTRL_READ_DATA:
      if (!needs(3)) return CRYPT_ERR_ARGS;
      return ReadData(context, reinterpret_cast<const char*>(v[0]), reinterpret_cast<uint8_t*>(v[1]), v[2]);
    case CRYPT_CTRL_WRITE_DATA:
      if (!needs(3)) return CRYPT_ERR_ARGS;
      return WriteData(context, reinterpret_cast<const char*>(v[0]), reinterpret_cast<const uint8_t*>(v[1]), v[2]);
    case CRYPT_CTRL_DELETE_DATA: return DeleteData(context, reinterpret_cast<const char*>(v[0]));
    case CRYPT_CTRL_TOKEN_INFO: return TokenInfo(context, reinterpret_cast<int32_t*>(v[0]));
    case CRYPT_CTRL_PIN_LAST_TRY: return PinFlag(context, CKF_USER_PIN_FINAL_TRY);
    case CRYPT_CTRL_PIN_LOCKED: return PinFlag(context, CKF_USER_PIN_LOCKED);
    default: return CRYPT_ERR_UNSUPPORTED;
  }
}

}  // namespace vesk::token
