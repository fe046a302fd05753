/*
 * Carries out RSA key work on a PKCS#11 token: finding, creating and importing keys, signing,
 * verifying, encrypting, decrypting and drawing random bytes. Each operation runs its token calls
 * inside WithSession, which opens a session, logs in when asked and cleans up on every return.
 * Existing keys are found by class and by the label made from their serial, so the label is the
 * link between Generate or ImportPublic and the later calls. Numbers in records are fixed-width
 * and right-aligned, and the helpers at the top convert between that form and what the token
 * takes. Random and PrivateDecrypt return byte counts on success, the others CRYPT_OK.
 */
#include "libvesk/src/engine/token_key_operations.h"

#include "libvesk/src/core/wiped_buffer.h"
#include "libvesk/src/engine/token_session.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vesk::token {
namespace {

// The key name as the token stores it: CKA_SUBJECT, or CKA_ID on engine 6.
void CopyKeyName(TokenContext& context, TokenSession& session, CK_OBJECT_HANDLE object, CryptKeyHandle& handle) {
  // A name that cannot be read, or does not fit this buffer, leaves handle.name all zero. That is
  // not reported, and both open operations still succeed.
  char name[kListedValueSize];
  std::memset(handle.name, 0, sizeof handle.name);
  if (session.ReadText(object, context.isbc() ? CKA_ID : CKA_SUBJECT, name, sizeof name)) {
    // Copying stops at the first zero byte or after kTokenNameLength bytes, whichever comes first.
    std::memcpy(handle.name, name, strnlen(name, kTokenNameLength));
  }
}

// Moves the caller's pointer and length past the zeros without touching the bytes: 00 00 01 02
// with length 4 becomes 01 02 with length 2. An all-zero number ends with length 0, which callers
// must be ready for.
void SkipLeadingZeros(const uint8_t*& data, size_t& length) {
  while (length > 0 && *data == 0) {
    ++data;
    --length;
  }
}

// Numbers handed to the token as long as the key's modulus: signatures and cipher blocks reach
// the engine with their leading zero bytes dropped, and the token wants the full block.
bool PadToModulus(TokenSession& session, CK_OBJECT_HANDLE key, const uint8_t*& data, size_t& length,
                  uint8_t (&block)[kModulusBytes]) {
  // With a null value pointer the token reports only the attribute's length, here the modulus size
  // in bytes.
  CK_ATTRIBUTE attribute = {CKA_MODULUS, nullptr, 0};
  if (session.f()->C_GetAttributeValue(session.handle(), key, &attribute, 1) != CKR_OK ||
      attribute.ulValueLen == CK_UNAVAILABLE_INFORMATION || attribute.ulValueLen > sizeof block) {
    return false;
  }
  // Only short input is changed. Input longer than the modulus goes on as it is, and the token
  // decides about it.
  if (length >= attribute.ulValueLen) return true;
  // With a 256-byte modulus and 254 bytes of data, padding is 2: two zero bytes, then the data,
  // and length becomes 256. From here on data points into the caller's block, so that block must
  // live until the token has used it.
  const size_t padding = attribute.ulValueLen - length;
  std::memset(block, 0, padding);
  std::memcpy(block + padding, data, length);
  data = block;
  length = attribute.ulValueLen;
  return true;
}

// Reads a big number attribute right-aligned into a 256-byte field.
bool ReadNumber(TokenSession& session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type,
                uint8_t (&field)[kModulusBytes]) {
  // The number is read into a buffer of its own because its length, and so its place in the field,
  // is known only afterwards. The exponent 01 00 01 ends up in bytes 253 to 255 of the field. A
  // failed read leaves the field as it was.
  uint8_t value[kModulusBytes];
  CK_ATTRIBUTE attribute = {type, value, sizeof value};
  if (session.f()->C_GetAttributeValue(session.handle(), object, &attribute, 1) != CKR_OK ||
      attribute.ulValueLen > sizeof value) {
    return false;
  }
  std::memset(field, 0, sizeof field);
  std::memcpy(field + (sizeof field - attribute.ulValueLen), value, attribute.ulValueLen);
  return true;
}

}  // namespace

// Checks that the key exists and fills in its name; handle.serial must already be set. Without a
// login a token hides private objects, so the class searched and the login flag must change
// together. On engine 6 a wrong PIN or a missing private key therefore does not show here but at
// the first Sign or PrivateDecrypt.
int OpenSecret(TokenContext& context, CryptKeyHandle& handle) {
  // Engine 6 opens its secret keys by their public half and without a login.
  return WithSession(context, !context.isbc(), [&](TokenSession& session) -> int {
    CK_OBJECT_HANDLE object;
    const CK_OBJECT_CLASS keyClass = context.isbc() ? CKO_PUBLIC_KEY : CKO_PRIVATE_KEY;
    if (!session.FindKey(keyClass, handle.serial, object)) return CRYPT_ERR_FILE_READ;
    CopyKeyName(context, session, object, handle);
    return CRYPT_OK;
  });
}

// Works without a login because Generate and ImportPublic create public keys with CKA_PRIVATE
// false.
int OpenPublic(TokenContext& context, CryptKeyHandle& handle) {
  return WithSession(context, false, [&](TokenSession& session) -> int {
    CK_OBJECT_HANDLE object;
    if (!session.FindKey(CKO_PUBLIC_KEY, handle.serial, object)) return CRYPT_ERR_FILE_READ;
    CopyKeyName(context, session, object, handle);
    return CRYPT_OK;
  });
}

int Sign(TokenContext& context, const uint8_t* digest, size_t digestLength, uint8_t* output, size_t outputSize,
         const CryptKeyHandle& handle) {
  // A handle of the wrong kind is turned away before any session or login is spent on it.
  if (handle.kind != CRYPT_KEY_SECRET) return CRYPT_ERR_KEY_UNUSABLE;
  return WithSession(context, true, [&](TokenSession& session) -> int {
    CK_OBJECT_HANDLE key;
    if (!session.FindKey(CKO_PRIVATE_KEY, handle.serial, key)) return CRYPT_ERR_FILE_READ;
    // With this mechanism the token adds PKCS #1 v1.5 padding but neither hashes nor adds a digest
    // identifier, so the bytes passed in are signed exactly as given.
    CK_MECHANISM mechanism = {CKM_RSA_PKCS, nullptr, 0};
    CK_FUNCTION_LIST* f = session.f();
    if (f->C_SignInit(session.handle(), &mechanism, key) != CKR_OK) return CRYPT_ERR_SIGN;
    uint8_t signature[kModulusBytes];
    // Goes in as the buffer's capacity and comes back as the signature's real size.
    CK_ULONG length = sizeof signature;
    // A too small buffer ends the sign operation; a signature over 2048 bits is not ours
    // anyway.
    if (f->C_Sign(session.handle(), const_cast<uint8_t*>(digest), static_cast<CK_ULONG>(digestLength), signature,
                  &length) != CKR_OK ||
        length > outputSize) {
      return CRYPT_ERR_SIGN;
    }
    // The signature is right-aligned over the whole output. A 1024-bit key with a 256-byte output
    // gives 128 zero bytes, then the 128 signature bytes. The length check above keeps the
    // subtraction from wrapping.
    std::memset(output, 0, outputSize - length);
    std::memcpy(output + (outputSize - length), signature, length);
    return CRYPT_OK;
  });
}

int Verify(TokenContext& context, const uint8_t* signature, size_t signatureLength, const uint8_t* expected,
           size_t expectedLength, const CryptKeyHandle& handle) {
  if (handle.kind != CRYPT_KEY_PUBLIC) return CRYPT_ERR_KEY_UNUSABLE;
  // Sign may have put zeros in front: a 128-byte signature in a 256-byte field loses its 128
  // leading zeros here, and PadToModulus then restores any that belonged to the signature itself.
  // The result has the modulus length whatever the width of the field.
  SkipLeadingZeros(signature, signatureLength);
  SkipLeadingZeros(expected, expectedLength);
  return WithSession(context, false, [&](TokenSession& session) -> int {
    CK_OBJECT_HANDLE key;
    if (!session.FindKey(CKO_PUBLIC_KEY, handle.serial, key)) return CRYPT_ERR_FILE_READ;
    uint8_t block[kModulusBytes];
    if (!PadToModulus(session, key, signature, signatureLength, block)) {
      // From here on each failure, a token error included, is reported as a bad signature.
      return CRYPT_ERR_BAD_SIGNATURE;
    }
    CK_MECHANISM mechanism = {CKM_RSA_PKCS, nullptr, 0};
    CK_FUNCTION_LIST* f = session.f();
    if (f->C_VerifyInit(session.handle(), &mechanism, key) != CKR_OK) {
      return CRYPT_ERR_BAD_SIGNATURE;
    }
    if (f->C_Verify(session.handle(), const_cast<uint8_t*>(expected), static_cast<CK_ULONG>(expectedLength),
                    const_cast<uint8_t*>(signature), static_cast<CK_ULONG>(signatureLength)) != CKR_OK) {
      return CRYPT_ERR_BAD_SIGNATURE;
    }
    return CRYPT_OK;
  });
}

int ExportPublic(TokenContext& context, KeyRecord& record, const CryptKeyHandle& handle) {
  if (handle.kind != CRYPT_KEY_PUBLIC) return CRYPT_ERR_KEY_UNUSABLE;
  return WithSession(context, false, [&](TokenSession& session) -> int {
    CK_OBJECT_HANDLE key;
    if (!session.FindKey(CKO_PUBLIC_KEY, handle.serial, key)) return CRYPT_ERR_FILE_READ;
    // The numbers go straight into the record, so when the exponent cannot be read the record
    // already holds the new modulus.
    if (!ReadNumber(session, key, CKA_MODULUS, record.n) || !ReadNumber(session, key, CKA_PUBLIC_EXPONENT, record.e)) {
      return CRYPT_ERR_FILE_READ;
    }
    CK_ULONG bits = 0;
    CK_ATTRIBUTE attribute = {CKA_MODULUS_BITS, &bits, sizeof bits};
    if (session.f()->C_GetAttributeValue(session.handle(), key, &attribute, 1) != CKR_OK || bits == 0 ||
        bits > kMaxModulusBits) {
      // Objects created from a public key need not carry their size: count it.
      const auto first = std::find_if(std::begin(record.n), std::end(record.n), [](uint8_t b) { return b != 0; });
      if (first == std::end(record.n)) return CRYPT_ERR_FILE_READ;
      // Whole bytes first, then one bit less for each leading zero bit of the top byte. A modulus
      // of 128 bytes starting with 0x5A counts 1024 and loses one bit, giving 1023. The loop ends
      // because the top byte is not zero. At most 256 * 8 = 2048 comes out, which fits the 16-bit
      // field.
      bits = static_cast<CK_ULONG>(std::end(record.n) - first) * 8;
      for (uint8_t top = *first; (top & 0x80) == 0; top = static_cast<uint8_t>(top << 1)) {
        --bits;
      }
    }
    record.bits = static_cast<uint16_t>(bits);
    return CRYPT_OK;
  });
}

int ImportPublic(TokenContext& context, const KeyRecord& record) {
  const uint8_t* n = record.n;
  size_t nLength = sizeof record.n;
  const uint8_t* e = record.e;
  size_t eLength = sizeof record.e;
  // The record's fields are padded in front to a fixed width; the token gets the numbers without
  // that padding.
  SkipLeadingZeros(n, nLength);
  SkipLeadingZeros(e, eLength);
  // On engine 6 a 512-bit modulus counts as imported without any object being written or deleted.
  if (context.isbc() && nLength == 64) return CRYPT_OK;
  return WithSession(context, true, [&](TokenSession& session) -> int {
    // Tested before the delete below, so a record without a modulus or exponent leaves the token's
    // objects alone.
    if (nLength == 0 || eLength == 0) return CRYPT_ERR_FILE_WRITE;
    const std::string label = KeyLabel(record.serial);
    const size_t nameLength = strnlen(record.name, sizeof record.name);
    // Clears the way as in Generate, and takes a private key with this serial along with the
    // public one. The result is not checked; the create call decides the outcome.
    session.DeleteLabelled(record.serial);
    CK_OBJECT_CLASS objectClass = CKO_PUBLIC_KEY;
    CK_KEY_TYPE keyType = CKK_RSA;
    // The attributes hold pointers, not copies: these locals, the label and the record must all
    // stay in place until C_CreateObject returns.
    CK_BBOOL yes = CK_TRUE;
    CK_BBOOL no = CK_FALSE;
    std::vector<CK_ATTRIBUTE> attributes = {
        {CKA_CLASS, &objectClass, sizeof objectClass},
        {CKA_KEY_TYPE, &keyType, sizeof keyType},
    };
    // The name must go into the attribute that CopyKeyName reads back: CKA_ID on engine 6,
    // CKA_SUBJECT on the others, where CKA_ID repeats the label.
    if (context.isbc()) {
      attributes.push_back({CKA_ID, const_cast<char*>(record.name), CK_ULONG(nameLength)});
    } else {
      attributes.push_back({CKA_ID, const_cast<char*>(label.data()), CK_ULONG(label.size())});
      attributes.push_back({CKA_SUBJECT, const_cast<char*>(record.name), CK_ULONG(nameLength)});
    }
    attributes.push_back({CKA_LABEL, const_cast<char*>(label.data()), CK_ULONG(label.size())});
    attributes.push_back({CKA_TOKEN, &yes, sizeof yes});
    // Keeps the object visible without a login, which OpenPublic, Verify and ExportPublic rely on.
    attributes.push_back({CKA_PRIVATE, &no, sizeof no});
    attributes.push_back({CKA_MODULUS, const_cast<uint8_t*>(n), CK_ULONG(nLength)});
    attributes.push_back({CKA_PUBLIC_EXPONENT, const_cast<uint8_t*>(e), CK_ULONG(eLength)});
    // Engine 5 gets no CKA_MODIFIABLE here, so its module's default applies; Generate sets the
    // attribute on all engines.
    if (context.engine != CRYPT_ENGINE_EXTENDED_TOKEN) {
      attributes.push_back({CKA_MODIFIABLE, &no, sizeof no});
    }
    CK_OBJECT_HANDLE object;
    if (session.f()->C_CreateObject(session.handle(), attributes.data(), static_cast<CK_ULONG>(attributes.size()),
                                    &object) != CKR_OK) {
      return CRYPT_ERR_FILE_WRITE;
    }
    return CRYPT_OK;
  });
}

// Makes the pair from the serial and name in secretKey alone; the public handle is not touched.
// Only 1024 and 2048 bits are accepted.
int Generate(TokenContext& context, CryptKeyHandle& secretKey, CryptKeyHandle&, int bits) {
  if (bits != 1024 && bits != 2048) return CRYPT_ERR_LENGTH;
  if (context.functions() == nullptr) return CRYPT_ERR_ENGINE_NOT_READY;
  return WithSession(context, true, [&](TokenSession& session) -> int {
    // Old objects go first because FindKey takes the first match and could otherwise return a
    // stale key. If generation then fails, the serial is left without a key.
    session.DeleteLabelled(secretKey.serial);
    const std::string label = KeyLabel(secretKey.serial);
    const size_t nameLength = strnlen(secretKey.name, sizeof secretKey.name);
    char* name = secretKey.name;
    CK_OBJECT_CLASS publicClass = CKO_PUBLIC_KEY;
    CK_OBJECT_CLASS privateClass = CKO_PRIVATE_KEY;
    CK_KEY_TYPE keyType = CKK_RSA;
    CK_BBOOL yes = CK_TRUE;
    CK_BBOOL no = CK_FALSE;
    CK_ULONG modulusBits = static_cast<CK_ULONG>(bits);
    // 65537, most significant byte first as PKCS#11 big integers require.
    uint8_t exponent[] = {0x01, 0x00, 0x01};
    auto* labelBytes = const_cast<char*>(label.data());
    std::vector<CK_ATTRIBUTE> publicTemplate = {
        {CKA_CLASS, &publicClass, sizeof publicClass},
        {CKA_LABEL, labelBytes, CK_ULONG(label.size())},
    };
    std::vector<CK_ATTRIBUTE> privateTemplate = {
        {CKA_CLASS, &privateClass, sizeof privateClass},
        {CKA_LABEL, labelBytes, CK_ULONG(label.size())},
    };
    // Both halves carry the same label and name, so one serial finds either of them and only the
    // object class tells them apart.
    for (auto* keyTemplate : {&publicTemplate, &privateTemplate}) {
      if (context.isbc()) {
        keyTemplate->push_back({CKA_ID, name, CK_ULONG(nameLength)});
      } else {
        keyTemplate->push_back({CKA_SUBJECT, name, CK_ULONG(nameLength)});
        keyTemplate->push_back({CKA_ID, labelBytes, CK_ULONG(label.size())});
      }
      keyTemplate->push_back({CKA_KEY_TYPE, &keyType, sizeof keyType});
      keyTemplate->push_back({CKA_TOKEN, &yes, sizeof yes});
    }
    publicTemplate.push_back({CKA_PRIVATE, &no, sizeof no});
    publicTemplate.push_back({CKA_MODIFIABLE, &no, sizeof no});
    publicTemplate.push_back({CKA_MODULUS_BITS, &modulusBits, sizeof modulusBits});
    publicTemplate.push_back({CKA_PUBLIC_EXPONENT, exponent, sizeof exponent});
    // Makes the private key visible only after a login, which is why Sign and PrivateDecrypt ask
    // for one.
    privateTemplate.push_back({CKA_PRIVATE, &yes, sizeof yes});
    privateTemplate.push_back({CKA_MODIFIABLE, &no, sizeof no});
    CK_MECHANISM mechanism = {CKM_RSA_PKCS_KEY_PAIR_GEN, nullptr, 0};
    CK_OBJECT_HANDLE publicObject;
    CK_OBJECT_HANDLE privateObject;
    // The two object handles are not kept; later operations search by label again.
    if (session.f()->C_GenerateKeyPair(session.handle(), &mechanism, publicTemplate.data(),
                                       static_cast<CK_ULONG>(publicTemplate.size()), privateTemplate.data(),
                                       static_cast<CK_ULONG>(privateTemplate.size()), &publicObject,
                                       &privateObject) != CKR_OK) {
      return CRYPT_ERR_KEYGEN;
    }
    return CRYPT_OK;
  });
}

int Random(TokenContext& context, uint8_t* buffer, size_t length) {
  // The count is returned as an int, so a length beyond its largest value is refused with 0.
  if (length > 0x7fffffff) return 0;
  const int result = WithSession(context, false, [&](TokenSession& session) -> int {
    return session.f()->C_GenerateRandom(session.handle(), buffer, static_cast<CK_ULONG>(length)) == CKR_OK
               ? static_cast<int>(length)
               : 0;
  });
  // A negative code from WithSession becomes 0, so the caller sees a byte count and nothing else.
  return std::max(result, 0);
}

int PublicEncrypt(TokenContext& context, const uint8_t* data, size_t length, uint8_t* output, size_t outputSize,
                  const CryptKeyHandle& handle) {
  if (handle.kind != CRYPT_KEY_PUBLIC) return CRYPT_ERR_KEY_UNUSABLE;
  // Logs in although the key is public, so unlike Verify this needs a valid PIN.
  return WithSession(context, true, [&](TokenSession& session) -> int {
    CK_OBJECT_HANDLE key;
    if (!session.FindKey(CKO_PUBLIC_KEY, handle.serial, key)) return CRYPT_ERR_FILE_READ;
    CK_MECHANISM mechanism = {CKM_RSA_PKCS, nullptr, 0};
    CK_FUNCTION_LIST* f = session.f();
    if (f->C_EncryptInit(session.handle(), &mechanism, key) != CKR_OK) return CRYPT_ERR_ENCRYPT;
    uint8_t block[kModulusBytes];
    CK_ULONG blockLength = sizeof block;
    // PKCS #1 v1.5 padding takes at least 11 bytes, so a 256-byte modulus accepts up to 245 bytes
    // of data and longer input fails here.
    if (f->C_Encrypt(session.handle(), const_cast<uint8_t*>(data), static_cast<CK_ULONG>(length), block,
                     &blockLength) != CKR_OK ||
        blockLength > outputSize) {
      return CRYPT_ERR_ENCRYPT;
    }
    // Right-aligned with zeros in front, the same layout as the output of Sign.
    std::memset(output, 0, outputSize - blockLength);
    std::memcpy(output + (outputSize - blockLength), block, blockLength);
    return CRYPT_OK;
  });
}

int PrivateDecrypt(TokenContext& context, const uint8_t* data, size_t length, uint8_t* output, size_t outputSize,
                   const CryptKeyHandle& handle) {
  if (handle.kind != CRYPT_KEY_SECRET) return CRYPT_ERR_KEY_UNUSABLE;
  return WithSession(context, true, [&](TokenSession& session) -> int {
    CK_OBJECT_HANDLE key;
    if (!session.FindKey(CKO_PRIVATE_KEY, handle.serial, key)) return CRYPT_ERR_FILE_READ;
    uint8_t block[kModulusBytes];
    // Padding only lengthens the block. A cipher block in a field wider than the modulus must
    // reach this function without the extra zeros.
    if (!PadToModulus(session, key, data, length, block)) return CRYPT_ERR_DECRYPT;
    CK_MECHANISM mechanism = {CKM_RSA_PKCS, nullptr, 0};
    CK_FUNCTION_LIST* f = session.f();
    if (f->C_DecryptInit(session.handle(), &mechanism, key) != CKR_OK) return CRYPT_ERR_DECRYPT;
    WipedBuffer plain(kModulusBytes);
    CK_ULONG plainLength = static_cast<CK_ULONG>(plain.size());
    // The length is checked before anything reaches the output. An empty plaintext counts as a
    // failure, since the length is the return value and 0 would read as CRYPT_OK.
    if (f->C_Decrypt(session.handle(), const_cast<uint8_t*>(data), static_cast<CK_ULONG>(length), plain.data(),
                     &plainLength) != CKR_OK ||
        plainLength == 0 || plainLength > outputSize) {
      return CRYPT_ERR_DECRYPT;
    }
    // The plaintext starts at the front of the output and the bytes after it are not cleared, so
    // the caller must go by the returned length.
    std::memcpy(output, plain.data(), plainLength);
    return static_cast<int>(plainLength);
  });
}

}  // namespace vesk::token
