#pragma once
// One session on a token, and the rule that every operation takes its own.

#include "libvesk/src/engine/token_context.h"

#include <cstring>
#include <vector>

namespace vesk::token {

// One session on the selected slot, logged in when asked; logout and close on destruction.
class TokenSession {
 public:
  explicit TokenSession(TokenContext& context) : context_(context), f_(context.functions()) {}
  ~TokenSession() {
    if (loggedIn_) f_->C_Logout(session_);
    if (open_) f_->C_CloseSession(session_);
  }
  TokenSession(const TokenSession&) = delete;
  TokenSession& operator=(const TokenSession&) = delete;

  // 0, CRYPT_ERR_ENGINE_NOT_READY (no module, slot or session) or CRYPT_ERR_PASSPHRASE.
  int Open(bool login) {
    if (f_ == nullptr || !SlotAt(context_, context_.slotIndex, slot_)) {
      return CRYPT_ERR_ENGINE_NOT_READY;
    }
    if (f_->C_OpenSession(slot_, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &session_) != CKR_OK) {
      return CRYPT_ERR_ENGINE_NOT_READY;
    }
    open_ = true;
    if (!login) return CRYPT_OK;
    const CK_RV rv = f_->C_Login(session_, CKU_USER, reinterpret_cast<CK_UTF8CHAR*>(context_.pin),
                                 static_cast<CK_ULONG>(strnlen(context_.pin, sizeof context_.pin)));
    if (rv == CKR_USER_ALREADY_LOGGED_IN) return CRYPT_OK;
    if (rv != CKR_OK) {
      f_->C_CloseSession(session_);
      open_ = false;
      return CRYPT_ERR_PASSPHRASE;
    }
    loggedIn_ = true;
    return CRYPT_OK;
  }

  CK_FUNCTION_LIST* f() const { return f_; }
  CK_SESSION_HANDLE handle() const { return session_; }
  CK_SLOT_ID slot() const { return slot_; }

  // The first object that matches the template.
  bool FindFirst(CK_ATTRIBUTE* filter, CK_ULONG count, CK_OBJECT_HANDLE& object) {
    if (f_->C_FindObjectsInit(session_, filter, count) != CKR_OK) return false;
    CK_ULONG found = 0;
    const CK_RV rv = f_->C_FindObjects(session_, &object, 1, &found);
    f_->C_FindObjectsFinal(session_);
    return rv == CKR_OK && found == 1;
  }

  // Every object that matches the template.
  bool FindAll(CK_ATTRIBUTE* filter, CK_ULONG count, std::vector<CK_OBJECT_HANDLE>& objects) {
    if (f_->C_FindObjectsInit(session_, filter, count) != CKR_OK) return false;
    CK_OBJECT_HANDLE batch[16];
    CK_ULONG found = 0;
    bool ok = true;
    do {
      if (f_->C_FindObjects(session_, batch, 16, &found) != CKR_OK) {
        ok = false;
        break;
      }
      objects.insert(objects.end(), batch, batch + found);
    } while (found == 16);
    f_->C_FindObjectsFinal(session_);
    return ok;
  }

  bool FindKey(CK_OBJECT_CLASS objectClass, uint32_t serial, CK_OBJECT_HANDLE& object) {
    const std::string label = KeyLabel(serial);
    CK_KEY_TYPE keyType = CKK_RSA;
    CK_BBOOL yes = CK_TRUE;
    CK_ATTRIBUTE filter[] = {
        {CKA_CLASS, &objectClass, sizeof objectClass},
        {CKA_KEY_TYPE, &keyType, sizeof keyType},
        {CKA_TOKEN, &yes, sizeof yes},
        {CKA_LABEL, const_cast<char*>(label.data()), CK_ULONG(label.size())},
    };
    return FindFirst(filter, 4, object);
  }

  bool FindData(const char* label, CK_OBJECT_HANDLE& object) {
    CK_OBJECT_CLASS objectClass = CKO_DATA;
    CK_ATTRIBUTE filter[] = {
        {CKA_CLASS, &objectClass, sizeof objectClass},
        {CKA_LABEL, const_cast<char*>(label), CK_ULONG(std::strlen(label))},
    };
    return FindFirst(filter, 2, object);
  }

  // Deletes every object, of any class, labelled with the serial's label.
  bool DeleteLabelled(uint32_t serial) {
    const std::string label = KeyLabel(serial);
    CK_ATTRIBUTE filter[] = {{CKA_LABEL, const_cast<char*>(label.data()), CK_ULONG(label.size())}};
    std::vector<CK_OBJECT_HANDLE> objects;
    if (!FindAll(filter, 1, objects)) return false;
    bool ok = true;
    for (const CK_OBJECT_HANDLE object : objects) {
      if (f_->C_DestroyObject(session_, object) != CKR_OK) ok = false;
    }
    return ok;
  }

  // A text attribute of at most capacity - 1 bytes, terminated; false when longer or unreadable.
  bool ReadText(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type, char* text, size_t capacity) {
    std::memset(text, 0, capacity);
    CK_ATTRIBUTE attribute = {type, nullptr, 0};
    if (f_->C_GetAttributeValue(session_, object, &attribute, 1) != CKR_OK) return false;
    if (attribute.ulValueLen == CK_UNAVAILABLE_INFORMATION || attribute.ulValueLen >= capacity) {
      return false;
    }
    attribute.pValue = text;
    return f_->C_GetAttributeValue(session_, object, &attribute, 1) == CKR_OK;
  }

 private:
  TokenContext& context_;
  CK_FUNCTION_LIST* f_;
  CK_SLOT_ID slot_ = 0;
  CK_SESSION_HANDLE session_ = CK_INVALID_HANDLE;
  bool open_ = false;
  bool loggedIn_ = false;
};

// Runs `work` on a session of its own, logged in when asked, and returns what it returns; a
// session that cannot be had gives its code instead. Logout and close follow every path out.
template <typename Work>
int WithSession(TokenContext& context, bool login, Work&& work) {
  TokenSession session(context);
  const int opened = session.Open(login);
  if (opened != CRYPT_OK) return opened;
  return work(session);
}

// Seeds the token's generator from the time, the thread and the C library's generator.
void SeedTokenRandom(TokenContext& context);

}  // namespace vesk::token
