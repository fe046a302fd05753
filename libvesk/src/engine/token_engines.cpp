// Engines 2, 5 and 6: RSA keys kept on a token and used through its PKCS#11 module. Every
// operation takes its own session (and login) and ends it before returning.

#include "libvesk/src/engine/token_engines.h"

#include "libvesk/src/core/wiped_buffer.h"
#include "libvesk/src/engine/pkcs11/extended_functions.h"
#include "libvesk/src/engine/pkcs11/pkcs11_module.h"
#include "libvesk/src/platform/code_page.h"

#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace vesk {

namespace {

// Ties token objects to key serials: KeyLabel writes serial 305 as "halcy305" and LabelSerial
// reads the digits back. With another prefix the keys already on a token would no longer be found
// or listed.
constexpr char kLabelPrefix[] = "halcy";
constexpr size_t kLabelPrefixLength = sizeof kLabelPrefix - 1;
constexpr char kDataApplication[] = "veskPG";
constexpr size_t kTokenNameLength = 23;
// Counts the terminator: ReadText refuses a value of 64 bytes or more. ListKeys then skips the
// object, while CopyKeyName leaves the handle's name empty.
constexpr size_t kListedValueSize = 64;
// Larger than both values of pinLimit, so a zero byte follows even the longest stored PIN.
constexpr size_t kPinSize = 64;
// These three numbers have the top bit set, which PKCS#11 reserves for vendor-defined values. They
// mean something to engine 2's module alone, and TokenInfo is their one user.
constexpr CK_ULONG kHwFeatureTokenInfo = 0x80005002UL;
constexpr CK_ATTRIBUTE_TYPE kTokenInfoResult = 0x80001110UL;
constexpr CK_ATTRIBUTE_TYPE kTokenInfoValue = 0x80001112UL;

// Records which module LoadEngineModule tried last. SlotAt reads it to decide whether a module
// that reports itself uninitialised gets a second chance.
enum class Variant { EToken = 0, ExtendedFirst = 1, ExtendedFallback = 2, Isbc = 3 };

// State that outlives the single operations. Control codes store the PIN, slot index and module
// path here, and each later TokenSession reads them, so a changed slot or PIN takes effect with
// the next operation.
struct TokenContext {
    int16_t engine = 0;
    CryptEngine* row = nullptr;
    Pkcs11Module module;
    char pin[kPinSize] = {};
    int slotIndex = 0;
    std::string modulePath;  // set by control code 3
    Variant variant = Variant::EToken;
    // Points into the loaded module, so it has to be cleared whenever that module is unloaded. It
    // is set for engine 5 alone, and its users test it for null first.
    ExtendedFunctionList* extended = nullptr;

    CK_FUNCTION_LIST* functions() const { return module.functions(); }
    bool isbc() const { return engine == CRYPT_ENGINE_ISBC_TOKEN; }
    size_t pinLimit() const { return engine == CRYPT_ENGINE_EXTENDED_TOKEN ? 15 : 62; }
    // Clears the whole buffer, since Open measures the PIN up to the first zero byte: "1234"
    // written over a left-over "987654" would be sent as "123454".
    void WipePin() { SecureWipe(pin, sizeof pin); }
};

// The contexts are static and last until the process ends; RemoveTokenEngine empties their fields
// but does not destroy them, which is how engine 2's module path survives. Numbers other than the
// two named share the third context, as in the default case of InstallTokenEngine.
TokenContext& ContextOf(int engine) {
    static TokenContext contexts[3];
    switch (engine) {
        case CRYPT_ENGINE_ETOKEN: return contexts[0];
        case CRYPT_ENGINE_EXTENDED_TOKEN: return contexts[1];
        default: return contexts[2];
    }
}

std::string KeyLabel(uint32_t serial) {
    // Room enough for the widest serial: five prefix letters and the ten digits of 4294967295 make
    // 15 characters. The number is not zero-padded, and FindKey compares the whole label.
    char label[32];
    std::snprintf(label, sizeof label, "%s%lu", kLabelPrefix, static_cast<unsigned long>(serial));
    return label;
}

const char* ModuleName(const char* variable, const char* fallback) {
    const char* chosen = std::getenv(variable);
    // A variable that is set but empty counts as not set.
    return chosen != nullptr && *chosen != '\0' ? chosen : fallback;
}

// The slot at an index of the list of slots holding a token.
bool SlotAt(TokenContext& context, int index, CK_SLOT_ID& slot) {
    CK_FUNCTION_LIST* f = context.functions();
    if (f == nullptr || index < 0) return false;
    // The usual PKCS#11 pair of calls: a null list asks for the count, the second call fills a
    // list of that size.
    CK_ULONG count = 0;
    CK_RV rv = f->C_GetSlotList(CK_TRUE, nullptr, &count);
    // The module may have been finalised elsewhere in the process. Engines 5 and 6 then initialise
    // it once more and repeat the question; engine 2 lets the error stand.
    if (rv == CKR_CRYPTOKI_NOT_INITIALIZED && context.variant != Variant::EToken &&
        context.module.Reinitialize()) {
        rv = f->C_GetSlotList(CK_TRUE, nullptr, &count);
    }
    if (rv != CKR_OK || count == 0) return false;
    std::vector<CK_SLOT_ID> slots(count);
    if (f->C_GetSlotList(CK_TRUE, slots.data(), &count) != CKR_OK) return false;
    // Compares with the count of the second call, which can be lower than the first. If three
    // tokens were counted and one was pulled out in between, index 2 is refused although the
    // vector still has three entries.
    if (static_cast<CK_ULONG>(index) >= count) return false;
    slot = slots[static_cast<size_t>(index)];
    return true;
}

// One session on the selected slot, logged in when asked; logout and close on destruction.
class TokenSession {
public:
    // Keeps its own copy of the function list pointer, so the module must not be unloaded or
    // replaced while a session object lives. The pointer may be null; Open tests it before the
    // first call, and the destructor makes no call unless Open succeeded.
    explicit TokenSession(TokenContext& context) : context_(context), f_(context.functions()) {}
    ~TokenSession() {
        // Logout needs a session that is still open, so it comes before the close.
        if (loggedIn_) f_->C_Logout(session_);
        if (open_) f_->C_CloseSession(session_);
    }
    // A copy would log out and close the same session a second time.
    TokenSession(const TokenSession&) = delete;
    TokenSession& operator=(const TokenSession&) = delete;

    // 0, CRYPT_ERR_ENGINE_NOT_READY (no module, slot or session) or CRYPT_ERR_PASSPHRASE.
    int Open(bool login) {
        if (f_ == nullptr || !SlotAt(context_, context_.slotIndex, slot_)) {
            return CRYPT_ERR_ENGINE_NOT_READY;
        }
        // PKCS#11 demands the serial flag. Read-write is asked for in every case, because imports,
        // key generation and data writes change token objects.
        if (f_->C_OpenSession(slot_, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr,
                              &session_) != CKR_OK) {
            return CRYPT_ERR_ENGINE_NOT_READY;
        }
        open_ = true;
        if (!login) return CRYPT_OK;
        const CK_RV rv = f_->C_Login(session_, CKU_USER, reinterpret_cast<CK_UTF8CHAR*>(context_.pin),
                                     strnlen(context_.pin, sizeof context_.pin));
        // Login state belongs to the application's whole set of sessions on a token, so another
        // session has logged in already. loggedIn_ stays false here, otherwise this object's
        // destructor would log that session out too.
        if (rv == CKR_USER_ALREADY_LOGGED_IN) return CRYPT_OK;
        // Every other login failure gives the passphrase code, a locked PIN or a removed token
        // included. Clearing open_ keeps the destructor from closing the session again.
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
        // Runs even when the search failed: a session can hold one active search, and the next
        // C_FindObjectsInit would be refused if this one stayed open. When several objects match,
        // the token's own order decides which is returned.
        f_->C_FindObjectsFinal(session_);
        return rv == CKR_OK && found == 1;
    }

    // Every object that matches the template.
    bool FindAll(CK_ATTRIBUTE* filter, CK_ULONG count, std::vector<CK_OBJECT_HANDLE>& objects) {
        if (f_->C_FindObjectsInit(session_, filter, count) != CKR_OK) return false;
        // A full batch means there may be more. 35 objects come as 16, 16 and 3; exactly 16 need a
        // second call that finds none. On failure the objects read so far stay in the vector, but
        // the result is false.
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

    // Finds a persistent RSA key by class and exact label. Without a login a token hides its
    // private objects, so a search for CKO_PRIVATE_KEY needs a session opened with login; the
    // object handle is meaningful only when this returns true.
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

    // Matches on class and label alone, so a data object written by another application under the
    // same label is found as well.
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
        // The search is finished and its handles collected before the first object is destroyed,
        // so deleting does not disturb a running search.
        if (!FindAll(filter, 1, objects)) return false;
        bool ok = true;
        // Goes on after a failure, so that one object the token refuses to delete does not keep
        // the others alive. With no match the loop does nothing and the result is true.
        for (const CK_OBJECT_HANDLE object : objects) {
            if (f_->C_DestroyObject(session_, object) != CKR_OK) ok = false;
        }
        return ok;
    }

    // A text attribute of at most capacity - 1 bytes, terminated; false when longer or unreadable.
    bool ReadText(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type, char* text, size_t capacity) {
        // The cleared buffer supplies the terminator, because token attributes carry none of their
        // own.
        std::memset(text, 0, capacity);
        CK_ATTRIBUTE attribute = {type, nullptr, 0};
        if (f_->C_GetAttributeValue(session_, object, &attribute, 1) != CKR_OK) return false;
        // Equality is refused as well, to keep the last byte zero: with a 64-byte buffer 63 bytes
        // fit and 64 do not. The first call, with a null pointer, asked for the length alone.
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
    // The work's result is computed before this object logs out and closes. Object handles found
    // inside the work belong to this session's use and should not be kept for a later operation,
    // which looks its key up again by serial.
    TokenSession session(context);
    const int opened = session.Open(login);
    if (opened != CRYPT_OK) return opened;
    return work(session);
}

// The key name as the token stores it: CKA_SUBJECT, or CKA_ID on engine 6.
void CopyKeyName(TokenContext& context, TokenSession& session, CK_OBJECT_HANDLE object,
                 CryptKeyHandle& handle) {
    char name[kListedValueSize];
    // Cleared before the read, so a missing or overlong name gives an empty one. That is not an
    // error: the key still opens.
    std::memset(handle.name, 0, sizeof handle.name);
    if (session.ReadText(object, context.isbc() ? CKA_ID : CKA_SUBJECT, name, sizeof name)) {
        std::memcpy(handle.name, name, strnlen(name, kTokenNameLength));
    }
}

// Moves the caller's pointer and length past the zeros in front and leaves inner ones alone: 00 00
// 01 00 01 becomes 01 00 01 with length 3. A number of zeros alone ends with length 0.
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
    CK_ATTRIBUTE attribute = {CKA_MODULUS, nullptr, 0};
    // Asks for the length of the modulus, not its bytes. A modulus longer than the block is
    // refused, which also bounds the copy further down.
    if (session.f()->C_GetAttributeValue(session.handle(), key, &attribute, 1) != CKR_OK ||
        attribute.ulValueLen == CK_UNAVAILABLE_INFORMATION || attribute.ulValueLen > sizeof block) {
        return false;
    }
    // Data of full length or more is passed on as it is; the token then judges a number that is
    // too long.
    if (length >= attribute.ulValueLen) return true;
    const size_t padding = attribute.ulValueLen - length;
    std::memset(block, 0, padding);
    std::memcpy(block + padding, data, length);
    // From here the caller's pointer refers to its own block, which must outlive the token call.
    // For a 256-byte modulus, 254 bytes of data get two zero bytes in front and a length of 256.
    data = block;
    length = attribute.ulValueLen;
    return true;
}

void SeedTokenRandom(TokenContext& context) {
    uint8_t seed[10];
    const auto now = static_cast<uint32_t>(std::time(nullptr));
    const auto thread = static_cast<uint32_t>(pthread_self());
    const auto noise = static_cast<uint16_t>(std::rand());
    // Four bytes of time, four of the thread and two of noise fill the ten bytes exactly.
    std::memcpy(seed, &now, 4);
    std::memcpy(seed + 4, &thread, 4);
    std::memcpy(seed + 8, &noise, 2);
    // Results are dropped on purpose: a token may refuse outside seed material, and that must not
    // change the load status its callers report.
    WithSession(context, false, [&](TokenSession& session) -> int {
        session.f()->C_SeedRandom(session.handle(), seed, sizeof seed);
        return CRYPT_OK;
    });
}

// Module loading of Crypt_Initialize, with engine 5's extended list and its second module name.
int32_t LoadEngineModule(TokenContext& context) {
    // The old pointer referred to the module loaded before. Each engine then takes its path in the
    // same order: the one set by control code 3, then the environment variable, then the built-in
    // name.
    context.extended = nullptr;
    const char* path = nullptr;
    switch (context.engine) {
        case CRYPT_ENGINE_ETOKEN:
            context.variant = Variant::EToken;
            path = !context.modulePath.empty() ? context.modulePath.c_str()
                                               : ModuleName(kETokenModuleVariable, kETokenModule);
            return context.module.Load(path);
        case CRYPT_ENGINE_ISBC_TOKEN:
            context.variant = Variant::Isbc;
            path = !context.modulePath.empty() ? context.modulePath.c_str()
                                               : ModuleName(kIsbcTokenModuleVariable, kIsbcTokenModule);
            return context.module.Load(path);
        default: break;
    }
    // Engine 5 counts as loaded only when both the module and its vendor function list are there;
    // a failure of either becomes the result.
    auto loadExtended = [&](const char* modulePath) {
        int32_t result = context.module.Load(modulePath);
        if (result != kModuleLoaded) return result;
        void* list = nullptr;
        result = context.module.LoadVendorList(kExtendedListSymbol, &list);
        if (result == kModuleLoaded) context.extended = static_cast<ExtendedFunctionList*>(list);
        return result;
    };
    context.variant = Variant::ExtendedFirst;
    path = !context.modulePath.empty()
               ? context.modulePath.c_str()
               : ModuleName(kExtendedTokenModuleVariable, kExtendedTokenModule);
    int32_t result = loadExtended(path);
    if (result == kModuleLoaded) return result;
    context.variant = Variant::ExtendedFallback;
    // The fallback ignores modulePath, and its result replaces the first one, so the status
    // describes the last module tried.
    return loadExtended(ModuleName(kExtendedTokenFallbackVariable, kExtendedTokenFallbackModule));
}

// ---- operations ---------------------------------------------------------------------------

int OpenSecret(TokenContext& context, CryptKeyHandle& handle) {
    // Engine 6 opens its secret keys by their public half and without a login.
    return WithSession(context, !context.isbc(), [&](TokenSession& session) -> int {
        CK_OBJECT_HANDLE object;
        // A successful open on engine 6 shows that the public half is there, no more. Sign and
        // PrivateDecrypt still log in and look for the private key.
        const CK_OBJECT_CLASS keyClass = context.isbc() ? CKO_PUBLIC_KEY : CKO_PRIVATE_KEY;
        // The object handle is dropped after the name is copied. What later operations use is the
        // serial in the key handle, with a new search each time.
        if (!session.FindKey(keyClass, handle.serial, object)) return CRYPT_ERR_FILE_READ;
        CopyKeyName(context, session, object, handle);
        return CRYPT_OK;
    });
}

// Needs no login, because ImportPublic and Generate store public keys with CKA_PRIVATE false,
// which leaves them visible to every session.
int OpenPublic(TokenContext& context, CryptKeyHandle& handle) {
    return WithSession(context, false, [&](TokenSession& session) -> int {
        CK_OBJECT_HANDLE object;
        if (!session.FindKey(CKO_PUBLIC_KEY, handle.serial, object)) return CRYPT_ERR_FILE_READ;
        CopyKeyName(context, session, object, handle);
        return CRYPT_OK;
    });
}

int Sign(TokenContext& context, const uint8_t* digest, size_t digestLength, uint8_t* output,
         size_t outputSize, const CryptKeyHandle& handle) {
    // Tested before a session is opened, so a wrong handle costs no login attempt.
    if (handle.kind != CRYPT_KEY_SECRET) return CRYPT_ERR_KEY_UNUSABLE;
    return WithSession(context, true, [&](TokenSession& session) -> int {
        CK_OBJECT_HANDLE key;
        if (!session.FindKey(CKO_PRIVATE_KEY, handle.serial, key)) return CRYPT_ERR_FILE_READ;
        // This mechanism adds the PKCS#1 v1.5 padding but no hash identifier. Where a DigestInfo
        // is wanted, it must already be part of the digest passed in.
        CK_MECHANISM mechanism = {CKM_RSA_PKCS, nullptr, 0};
        CK_FUNCTION_LIST* f = session.f();
        if (f->C_SignInit(session.handle(), &mechanism, key) != CKR_OK) return CRYPT_ERR_SIGN;
        uint8_t signature[kModulusBytes];
        CK_ULONG length = sizeof signature;
        // A too small buffer ends the sign operation; a signature over 2048 bits is not ours
        // anyway.
        if (f->C_Sign(session.handle(), const_cast<uint8_t*>(digest), digestLength, signature,
                      &length) != CKR_OK ||
            length > outputSize) {
            return CRYPT_ERR_SIGN;
        }
        // The signature is a big-endian number, so it goes to the end of the output: 128 bytes in
        // a 256-byte buffer leave 128 zeros in front. The length test above keeps the subtraction
        // from wrapping.
        std::memset(output, 0, outputSize - length);
        std::memcpy(output + (outputSize - length), signature, length);
        return CRYPT_OK;
    });
}

int Verify(TokenContext& context, const uint8_t* signature, size_t signatureLength,
           const uint8_t* expected, size_t expectedLength, const CryptKeyHandle& handle) {
    if (handle.kind != CRYPT_KEY_PUBLIC) return CRYPT_ERR_KEY_UNUSABLE;
    // Both pointers are local copies. A 1024-bit signature held in a 256-byte field shrinks to 128
    // bytes or fewer here, and PadToModulus brings it back to exactly 128.
    SkipLeadingZeros(signature, signatureLength);
    SkipLeadingZeros(expected, expectedLength);
    return WithSession(context, false, [&](TokenSession& session) -> int {
        CK_OBJECT_HANDLE key;
        if (!session.FindKey(CKO_PUBLIC_KEY, handle.serial, key)) return CRYPT_ERR_FILE_READ;
        uint8_t block[kModulusBytes];
        if (!PadToModulus(session, key, signature, signatureLength, block)) {
            return CRYPT_ERR_BAD_SIGNATURE;
        }
        CK_MECHANISM mechanism = {CKM_RSA_PKCS, nullptr, 0};
        CK_FUNCTION_LIST* f = session.f();
        // From the padding on, each failure gives the bad-signature code, so that code can also
        // mean that the token refused the key or the mechanism.
        if (f->C_VerifyInit(session.handle(), &mechanism, key) != CKR_OK) {
            return CRYPT_ERR_BAD_SIGNATURE;
        }
        if (f->C_Verify(session.handle(), const_cast<uint8_t*>(expected), expectedLength,
                        const_cast<uint8_t*>(signature), signatureLength) != CKR_OK) {
            return CRYPT_ERR_BAD_SIGNATURE;
        }
        return CRYPT_OK;
    });
}

// Reads a big number attribute right-aligned into a 256-byte field.
bool ReadNumber(TokenSession& session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type,
                uint8_t (&field)[kModulusBytes]) {
    // Read into a buffer of its own, so the record's field keeps its contents when the token
    // refuses. An attribute the token reports as unavailable has an all-ones length and fails the
    // size test.
    uint8_t value[kModulusBytes];
    CK_ATTRIBUTE attribute = {type, value, sizeof value};
    if (session.f()->C_GetAttributeValue(session.handle(), object, &attribute, 1) != CKR_OK ||
        attribute.ulValueLen > sizeof value) {
        return false;
    }
    std::memset(field, 0, sizeof field);
    // The exponent 01 00 01 lands in the last three of the 256 bytes, with zeros in front.
    std::memcpy(field + (sizeof field - attribute.ulValueLen), value, attribute.ulValueLen);
    return true;
}

int ExportPublic(TokenContext& context, KeyRecord& record, const CryptKeyHandle& handle) {
    if (handle.kind != CRYPT_KEY_PUBLIC) return CRYPT_ERR_KEY_UNUSABLE;
    return WithSession(context, false, [&](TokenSession& session) -> int {
        CK_OBJECT_HANDLE key;
        if (!session.FindKey(CKO_PUBLIC_KEY, handle.serial, key)) return CRYPT_ERR_FILE_READ;
        if (!ReadNumber(session, key, CKA_MODULUS, record.n) ||
            !ReadNumber(session, key, CKA_PUBLIC_EXPONENT, record.e)) {
            return CRYPT_ERR_FILE_READ;
        }
        CK_ULONG bits = 0;
        CK_ATTRIBUTE attribute = {CKA_MODULUS_BITS, &bits, sizeof bits};
        if (session.f()->C_GetAttributeValue(session.handle(), key, &attribute, 1) != CKR_OK ||
            bits == 0 || bits > kMaxModulusBits) {
            // Objects created from a public key need not carry their size: count it.
            const auto first = std::find_if(std::begin(record.n), std::end(record.n),
                                             [](uint8_t b) { return b != 0; });
            if (first == std::end(record.n)) return CRYPT_ERR_FILE_READ;
            // Whole bytes first, then one bit less for each zero bit at the top. If the first
            // nonzero byte is at index 128 and is 0x5A, 128 bytes give 1024 and one shift brings
            // the top bit up, so the result is 1023. The loop ends because the byte is not zero.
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
    SkipLeadingZeros(n, nLength);
    SkipLeadingZeros(e, eLength);
    // Engine 6 answers success for a 512-bit key, whose modulus is 64 bytes, without opening a
    // session or storing anything.
    if (context.isbc() && nLength == 64) return CRYPT_OK;
    return WithSession(context, true, [&](TokenSession& session) -> int {
        // Tested inside the session, so a missing token or a refused PIN is reported ahead of an
        // empty modulus or exponent.
        if (nLength == 0 || eLength == 0) return CRYPT_ERR_FILE_WRITE;
        const std::string label = KeyLabel(record.serial);
        const size_t nameLength = strnlen(record.name, sizeof record.name);
        // Clears the label first, since two keys with one label would leave FindFirst's choice to
        // the token. Objects of other classes with this serial go too, a private key included. The
        // result is ignored; the creation below decides.
        session.DeleteLabelled(record.serial);
        CK_OBJECT_CLASS objectClass = CKO_PUBLIC_KEY;
        CK_KEY_TYPE keyType = CKK_RSA;
        CK_BBOOL yes = CK_TRUE;
        CK_BBOOL no = CK_FALSE;
        // The attributes hold pointers, not copies: the label, the flags and the record have to
        // stay alive until C_CreateObject returns.
        std::vector<CK_ATTRIBUTE> attributes = {
            {CKA_CLASS, &objectClass, sizeof objectClass},
            {CKA_KEY_TYPE, &keyType, sizeof keyType},
        };
        // The name's place has to agree with CopyKeyName and ListKeys: CKA_ID on engine 6,
        // CKA_SUBJECT on the others, where CKA_ID repeats the label.
        if (context.isbc()) {
            attributes.push_back({CKA_ID, const_cast<char*>(record.name), CK_ULONG(nameLength)});
        } else {
            attributes.push_back({CKA_ID, const_cast<char*>(label.data()), CK_ULONG(label.size())});
            attributes.push_back(
                {CKA_SUBJECT, const_cast<char*>(record.name), CK_ULONG(nameLength)});
        }
        attributes.push_back({CKA_LABEL, const_cast<char*>(label.data()), CK_ULONG(label.size())});
        attributes.push_back({CKA_TOKEN, &yes, sizeof yes});
        // Not private, so that Verify, OpenPublic and ExportPublic find the key without a login.
        attributes.push_back({CKA_PRIVATE, &no, sizeof no});
        attributes.push_back({CKA_MODULUS, const_cast<uint8_t*>(n), CK_ULONG(nLength)});
        attributes.push_back({CKA_PUBLIC_EXPONENT, const_cast<uint8_t*>(e), CK_ULONG(eLength)});
        // Engine 5 goes without this attribute on import; Generate sets it for every engine.
        if (context.engine != CRYPT_ENGINE_EXTENDED_TOKEN) {
            attributes.push_back({CKA_MODIFIABLE, &no, sizeof no});
        }
        CK_OBJECT_HANDLE object;
        if (session.f()->C_CreateObject(session.handle(), attributes.data(), attributes.size(),
                                        &object) != CKR_OK) {
            return CRYPT_ERR_FILE_WRITE;
        }
        return CRYPT_OK;
    });
}

// Makes both halves on the token under the serial and name of the secret handle. The public handle
// is not used and nothing is written back to either; the new keys are reached afterwards by
// opening that serial.
int Generate(TokenContext& context, CryptKeyHandle& secretKey, CryptKeyHandle&, int bits) {
    if (bits != 1024 && bits != 2048) return CRYPT_ERR_LENGTH;
    if (context.functions() == nullptr) return CRYPT_ERR_ENGINE_NOT_READY;
    return WithSession(context, true, [&](TokenSession& session) -> int {
        // The old objects go before the new pair is made, because both would carry the same label.
        // If generation then fails, the serial has no key left.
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
        // 65537, most significant byte first, as PKCS#11 stores big numbers.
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
        // What both halves share is added once for each template. The templates point at the
        // locals above, which therefore have to live until the generation call returns.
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
        // Size and exponent belong in the public template; the token derives the private half's
        // numbers itself.
        publicTemplate.push_back({CKA_MODULUS_BITS, &modulusBits, sizeof modulusBits});
        publicTemplate.push_back({CKA_PUBLIC_EXPONENT, exponent, sizeof exponent});
        // Marks the secret half as visible only after login, which is why Sign and PrivateDecrypt
        // open their sessions with one.
        privateTemplate.push_back({CKA_PRIVATE, &yes, sizeof yes});
        privateTemplate.push_back({CKA_MODIFIABLE, &no, sizeof no});
        CK_MECHANISM mechanism = {CKM_RSA_PKCS_KEY_PAIR_GEN, nullptr, 0};
        CK_OBJECT_HANDLE publicObject;
        CK_OBJECT_HANDLE privateObject;
        if (session.f()->C_GenerateKeyPair(session.handle(), &mechanism, publicTemplate.data(),
                                           publicTemplate.size(), privateTemplate.data(),
                                           privateTemplate.size(), &publicObject,
                                           &privateObject) != CKR_OK) {
            return CRYPT_ERR_KEYGEN;
        }
        return CRYPT_OK;
    });
}

int Random(TokenContext& context, uint8_t* buffer, size_t length) {
    // The length is also the return value, so it has to fit in an int.
    if (length > 0x7fffffff) return 0;
    const int result = WithSession(context, false, [&](TokenSession& session) -> int {
        return session.f()->C_GenerateRandom(session.handle(), buffer, length) == CKR_OK
                   ? static_cast<int>(length)
                   : 0;
    });
    // Callers get a byte count, with 0 for failure; a negative code from a session that could not
    // be opened becomes 0 as well.
    return std::max(result, 0);
}

int PublicEncrypt(TokenContext& context, const uint8_t* data, size_t length, uint8_t* output,
                  size_t outputSize, const CryptKeyHandle& handle) {
    if (handle.kind != CRYPT_KEY_PUBLIC) return CRYPT_ERR_KEY_UNUSABLE;
    // Logs in although the key is public, so the PIN has to be set for encryption too, unlike
    // Verify.
    return WithSession(context, true, [&](TokenSession& session) -> int {
        CK_OBJECT_HANDLE key;
        if (!session.FindKey(CKO_PUBLIC_KEY, handle.serial, key)) return CRYPT_ERR_FILE_READ;
        CK_MECHANISM mechanism = {CKM_RSA_PKCS, nullptr, 0};
        CK_FUNCTION_LIST* f = session.f();
        if (f->C_EncryptInit(session.handle(), &mechanism, key) != CKR_OK) return CRYPT_ERR_ENCRYPT;
        uint8_t block[kModulusBytes];
        CK_ULONG blockLength = sizeof block;
        if (f->C_Encrypt(session.handle(), const_cast<uint8_t*>(data), length, block,
                         &blockLength) != CKR_OK ||
            blockLength > outputSize) {
            return CRYPT_ERR_ENCRYPT;
        }
        // Right-aligned like a signature, with CRYPT_OK as the result. PrivateDecrypt differs in
        // both points: its plaintext starts at the front of the output and its length is returned.
        std::memset(output, 0, outputSize - blockLength);
        std::memcpy(output + (outputSize - blockLength), block, blockLength);
        return CRYPT_OK;
    });
}

int PrivateDecrypt(TokenContext& context, const uint8_t* data, size_t length, uint8_t* output,
                   size_t outputSize, const CryptKeyHandle& handle) {
    if (handle.kind != CRYPT_KEY_SECRET) return CRYPT_ERR_KEY_UNUSABLE;
    return WithSession(context, true, [&](TokenSession& session) -> int {
        CK_OBJECT_HANDLE key;
        if (!session.FindKey(CKO_PRIVATE_KEY, handle.serial, key)) return CRYPT_ERR_FILE_READ;
        uint8_t block[kModulusBytes];
        // Cipher blocks can arrive without their leading zeros; a 255-byte block for a 2048-bit
        // key gets one zero byte back here.
        if (!PadToModulus(session, key, data, length, block)) return CRYPT_ERR_DECRYPT;
        CK_MECHANISM mechanism = {CKM_RSA_PKCS, nullptr, 0};
        CK_FUNCTION_LIST* f = session.f();
        if (f->C_DecryptInit(session.handle(), &mechanism, key) != CKR_OK) return CRYPT_ERR_DECRYPT;
        // The plaintext passes through a buffer that is wiped on every way out, and reaches the
        // caller only after its length has been checked.
        WipedBuffer plain(kModulusBytes);
        CK_ULONG plainLength = plain.size();
        if (f->C_Decrypt(session.handle(), const_cast<uint8_t*>(data), length, plain.data(),
                         &plainLength) != CKR_OK ||
            plainLength == 0 || plainLength > outputSize) {
            return CRYPT_ERR_DECRYPT;
        }
        std::memcpy(output, plain.data(), plainLength);
        return static_cast<int>(plainLength);
    });
}

// ---- control codes ------------------------------------------------------------------------

// Engine 6 takes its PIN in the platform's 8-bit code page.
void StoreIsbcPin(TokenContext& context, const char* pin) {
    // A PIN that does not convert completely is cut where it stops.
    Utf8ToCp1251(pin, context.pin, context.pinLimit());
    // Index 62 of the 64-byte buffer: ends the PIN whatever length the conversion produced.
    context.pin[context.pinLimit()] = '\0';
}

// Stores the PIN without asking the token, so a wrong one shows up as CRYPT_ERR_PASSPHRASE at the
// next operation that logs in. Null or empty input just removes the stored PIN and succeeds.
int SetPin(TokenContext& context, const char* pin) {
    context.WipePin();
    if (pin == nullptr || *pin == '\0') return CRYPT_OK;
    if (context.isbc()) {
        StoreIsbcPin(context, pin);
    } else {
        // Longer input is cut without an error, at 15 bytes on engine 5 and 62 on engine 2. The
        // wipe above has left the zero that ends it.
        std::memcpy(context.pin, pin, strnlen(pin, context.pinLimit()));
    }
    return CRYPT_OK;
}

int LoadModule(TokenContext& context, const char* path) {
    if (path == nullptr || *path == '\0') return CRYPT_ERR_ARGS;
    // Remembered before the load is tried, so the path is kept even if this load fails.
    context.modulePath = path;
    context.module.Unload();
    // The vendor list belonged to the module just unloaded.
    context.extended = nullptr;
    const int32_t result = context.module.Load(path);
    if (result == kModuleLoaded) SeedTokenRandom(context);
    // The outcome of the load goes into the row's status. The return value says only that the
    // argument was usable, so a caller has to look at the status.
    context.row->status = result;
    return CRYPT_OK;
}

// Counts slots that hold a token, the same list SlotAt indexes, so valid indexes run from 0 to the
// count less one. A failed call also gives 0. Control makes sure a module is loaded before coming
// here.
int SlotCount(TokenContext& context) {
    CK_ULONG count = 0;
    if (context.functions()->C_GetSlotList(CK_TRUE, nullptr, &count) != CKR_OK) return 0;
    return static_cast<int>(std::min<CK_ULONG>(count, 0x7fffffff));
}

size_t TrimmedLength(const CK_UTF8CHAR* text, size_t length) {
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) --length;
    // PKCS#11 pads its fixed text fields with blanks and does not terminate them, hence the count
    // from the end. A field of blanks gives 0.
    return length;
}

int TokenName(TokenContext& context, int index, char* output, intptr_t size) {
    CK_SLOT_ID slot;
    if (!SlotAt(context, index, slot)) return CRYPT_ERR_ARGS;
    CK_TOKEN_INFO info;
    if (context.functions()->C_GetTokenInfo(slot, &info) != CKR_OK) return CRYPT_ERR_MEMORY;
    if (output == nullptr || size <= 0) return CRYPT_ERR_ARGS;
    std::string text(reinterpret_cast<const char*>(info.model),
                     TrimmedLength(info.model, sizeof info.model));
    text += '\\';
    text.append(reinterpret_cast<const char*>(info.label), TrimmedLength(info.label, sizeof info.label));
    // Leaves a byte for the terminator and cuts the rest. Model "Pro" and label "Work" make
    // "Pro\Work"; a size of 5 stores the first four characters and returns 4.
    const size_t written = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(output, text.data(), written);
    output[written] = '\0';
    return static_cast<int>(written);
}

// The serial after "halcy": 0 when anything but digits follows or the number overflows.
uint32_t LabelSerial(const char* digits) {
    // 64 bits wide, and tested after each digit, so it cannot wrap before the test: "4294967295"
    // is accepted, "4294967296" gives 0. No digits at all give 0 too.
    uint64_t serial = 0;
    for (const char* c = digits; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return 0;
        serial = serial * 10 + static_cast<uint64_t>(*c - '0');
        if (serial > 0xffffffffULL) return 0;
    }
    return static_cast<uint32_t>(serial);
}

int ListKeys(TokenContext& context, CK_OBJECT_CLASS objectClass, CryptKeyHandle* entries,
             intptr_t capacity) {
    return WithSession(context, true, [&](TokenSession& session) -> int {
        // Unusable arguments and a failed search both give an empty list; a negative code means
        // that the session or the login failed.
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
            // Stops when the caller's array is full, so a result equal to the capacity may mean
            // there are more keys.
            if (listed >= capacity) break;
            char name[kListedValueSize];
            char label[kListedValueSize];
            const CK_ATTRIBUTE_TYPE nameType = context.isbc() ? CKA_ID : CKA_SUBJECT;
            // Objects with a foreign label, or with a name or label that cannot be read or does
            // not fit, are passed over and take up no entry.
            if (!session.ReadText(object, nameType, name, sizeof name) ||
                !session.ReadText(object, CKA_LABEL, label, sizeof label) ||
                std::strncmp(label, kLabelPrefix, kLabelPrefixLength) != 0) {
                continue;
            }
            // Fills in serial and name; the entry's other fields stay as the caller left them. A
            // label such as "halcyX" is still listed, with serial 0.
            CryptKeyHandle& entry = entries[listed++];
            entry.serial = LabelSerial(label + kLabelPrefixLength);
            std::memset(entry.name, 0, sizeof entry.name);
            std::memcpy(entry.name, name, strnlen(name, kTokenNameLength));
        }
        return listed;
    });
}

// Removes both halves of the key, and whatever else has the label, in one go. A serial that is not
// on the token counts as deleted.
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
        // The buffer must be at least one byte larger than the value: 100 bytes need a size of
        // 101. No terminator is written; the returned length marks the end.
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
        // An existing object keeps its other attributes and gets a new value; one is created only
        // when the label is not found. Created objects are private, so reading them back takes a
        // login.
        if (session.FindData(label, object)) {
            CK_ATTRIBUTE attribute = {CKA_VALUE, value, valueLength};
            const CK_RV rv =
                session.f()->C_SetAttributeValue(session.handle(), object, &attribute, 1);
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
        return session.f()->C_CreateObject(session.handle(), attributes, 6, &object) == CKR_OK
                   ? CRYPT_OK
                   : CRYPT_ERR_FILE_CREATE;
    });
}

int DeleteData(TokenContext& context, const char* label) {
    return WithSession(context, true, [&](TokenSession& session) -> int {
        if (label == nullptr) return CRYPT_ERR_ARGS;
        CK_OBJECT_HANDLE object;
        if (!session.FindData(label, object)) return CRYPT_ERR_FILE_NOT_FOUND;
        // Removes the first match; a second object with the same label would need another call.
        const CK_RV rv = session.f()->C_DestroyObject(session.handle(), object);
        return rv == CKR_OK ? CRYPT_OK : CRYPT_ERR_FILE_WRITE;
    });
}

int32_t WordAt(const uint8_t* record, size_t offset) {
    int32_t word;
    // Copied bytewise because the offset need not be aligned for an int32_t. The word is taken in
    // the machine's own byte order.
    std::memcpy(&word, record + offset, sizeof word);
    return word;
}

int TokenInfo(TokenContext& context, int32_t* value) {
    if (context.isbc()) return CRYPT_ERR_UNSUPPORTED;
    if (context.engine == CRYPT_ENGINE_EXTENDED_TOKEN) {
        CK_SLOT_ID slot;
        if (!SlotAt(context, context.slotIndex, slot)) return CRYPT_ERR_ARGS;
        // Without the vendor call the answer is 0 and the caller's value stays untouched.
        if (context.extended == nullptr || context.extended->token_info == nullptr) return 0;
        uint8_t info[kExtendedInfoSize] = {};
        const uint32_t size = kExtendedInfoSize;
        // The record begins with its own size, which has to be in place before the vendor function
        // gets it.
        std::memcpy(info, &size, sizeof size);
        if (context.extended->token_info(slot, info) != CKR_OK) return 0;
        if (value != nullptr) *value = WordAt(info, kExtendedInfoValueOffset);
        return WordAt(info, kExtendedInfoResultOffset);
    }
    // Engine 2 keeps the same two numbers in a hardware feature object that can be read without
    // login. Every failure on this path, a missing token included, answers CRYPT_ERR_UNSUPPORTED.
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
    // Open would look the slot up as well, but answers CRYPT_ERR_ENGINE_NOT_READY; this test makes
    // a bad slot index an argument error.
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
    // One of the three conditions is enough; the outcome picks the flags value passed below.
    const bool strictPins = WordAt(info, kExtendedInfoFlagOffset) == 1 || kind == 2 || kind == 17;
    CK_FUNCTION_LIST* f = context.functions();
    CK_SESSION_HANDLE session;
    if (f->C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &session) !=
        CKR_OK) {
        return CRYPT_ERR_ARGS;
    }
    auto* pin = reinterpret_cast<CK_UTF8CHAR*>(context.pin);
    const auto pinLength = static_cast<uint32_t>(strnlen(context.pin, sizeof context.pin));
    // The count comes from the token's record and is bounded here, so the loop below runs between
    // 2 and 66 times; a record saying 10 gives 12 rounds.
    const int32_t retries = std::clamp(WordAt(info, kExtendedInfoRetriesOffset), 0, 64);
    for (int32_t attempt = 0; attempt < retries + 2; ++attempt) {
        f->C_Login(session, CKU_SO, pin, pinLength);
    }
    // Closes the application's other sessions on this slot too: PKCS#11 does not initialise a
    // token that still has sessions open.
    f->C_CloseAllSessions(slot);
    static const char kTokenLabel[] = "vesk";
    const uint32_t flags = strictPins ? 6 : 1;
    // The PIN stored by CRYPT_CTRL_SET_PIN is used throughout, so it has to be set before this
    // call. The structure points into the context and must not outlive the call.
    ExtendedInitParameters parameters = {
        static_cast<uint32_t>(sizeof parameters), 1, pin, pinLength, pin, pinLength, 3,
        flags, flags, 10, 10, kTokenLabel, sizeof kTokenLabel - 1};
    const CK_RV rv = context.extended->initialize_token(slot, pin, pinLength, &parameters);
    SecureWipe(&parameters, sizeof parameters);
    return rv == CKR_OK ? CRYPT_OK : CRYPT_ERR_MEMORY;
}

int Control(TokenContext& context, int code, const ControlArguments& arguments) {
    const intptr_t* v = arguments.values.data();
    auto needs = [&](int count) { return arguments.count >= count; };
    // Engine 6 refuses every code without a module, even the three below, which the other engines
    // accept before one is loaded.
    if (context.isbc() && context.functions() == nullptr) return CRYPT_ERR_ENGINE_NOT_READY;
    switch (code) {
        case CRYPT_CTRL_SET_PIN: return SetPin(context, reinterpret_cast<const char*>(v[0]));
        case CRYPT_CTRL_LOAD_MODULE: return LoadModule(context, reinterpret_cast<const char*>(v[0]));
        case CRYPT_CTRL_SELECT_SLOT:
            // The argument is as wide as a pointer, so the range is tested before it is narrowed
            // to int.
            if (v[0] < 0 || v[0] > 0x7fffffff) return CRYPT_ERR_ARGS;
            context.slotIndex = static_cast<int>(v[0]);
            return CRYPT_OK;
        default: break;
    }
    // Relies on the numeric order of the codes. A new one has to fall into one of these ranges as
    // well as get a case below. Unknown codes are refused first, so they answer
    // CRYPT_ERR_UNSUPPORTED whether or not a module is loaded.
    const bool known = (code >= CRYPT_CTRL_SLOT_COUNT && code <= CRYPT_CTRL_LIST_PUBLIC_KEYS) ||
                       (code >= CRYPT_CTRL_DELETE_KEY && code <= CRYPT_CTRL_PIN_LOCKED);
    if (!known) return CRYPT_ERR_UNSUPPORTED;
    if (code == CRYPT_CTRL_INIT_TOKEN && context.engine != CRYPT_ENGINE_EXTENDED_TOKEN) {
        return CRYPT_ERR_UNSUPPORTED;
    }
    // The handlers below may use the function list without testing it, as SlotCount does.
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
            return ReadData(context, reinterpret_cast<const char*>(v[0]),
                            reinterpret_cast<uint8_t*>(v[1]), v[2]);
        case CRYPT_CTRL_WRITE_DATA:
            if (!needs(3)) return CRYPT_ERR_ARGS;
            return WriteData(context, reinterpret_cast<const char*>(v[0]),
                             reinterpret_cast<const uint8_t*>(v[1]), v[2]);
        case CRYPT_CTRL_DELETE_DATA: return DeleteData(context, reinterpret_cast<const char*>(v[0]));
        case CRYPT_CTRL_TOKEN_INFO: return TokenInfo(context, reinterpret_cast<int32_t*>(v[0]));
        case CRYPT_CTRL_PIN_LAST_TRY: return PinFlag(context, CKF_USER_PIN_FINAL_TRY);
        case CRYPT_CTRL_PIN_LOCKED: return PinFlag(context, CKF_USER_PIN_LOCKED);
        default: return CRYPT_ERR_UNSUPPORTED;
    }
}

// Rows hold plain function pointers: one instantiation per token engine.
template <int Engine>
struct Row {
    // Found through the template argument, so the lambdas below capture nothing and convert to
    // plain function pointers.
    static TokenContext& context() { return ContextOf(Engine); }

    static void Fill(CryptEngine& row) {
        row.control = [](int code, const ControlArguments& arguments) {
            return Control(context(), code, arguments);
        };
        // The key record is ignored: the key is on the token, and the serial in the handle is
        // enough to find it.
        row.open_secret = [](const KeyRecord&, CryptKeyHandle& handle) {
            return OpenSecret(context(), handle);
        };
        // Nothing to release, because an open handle holds no session or object between
        // operations.
        row.close_secret = [](CryptKeyHandle&) { return CRYPT_OK; };
        row.open_public = [](const KeyRecord&, CryptKeyHandle& handle) {
            return OpenPublic(context(), handle);
        };
        row.close_public = [](CryptKeyHandle&) { return CRYPT_OK; };
        row.sign = [](const uint8_t* digest, size_t length, uint8_t* output, size_t size,
                      const CryptKeyHandle& handle) {
            return Sign(context(), digest, length, output, size, handle);
        };
        row.verify = [](const uint8_t* signature, size_t signatureLength, const uint8_t* digest,
                        size_t digestLength, const CryptKeyHandle& handle) {
            return Verify(context(), signature, signatureLength, digest, digestLength, handle);
        };
        // Secret keys neither leave the token nor come in from a key file; Generate makes them on
        // the token.
        row.export_secret = [](KeyRecord&, const CryptKeyHandle&) { return CRYPT_ERR_UNSUPPORTED; };
        row.export_public = [](KeyRecord& record, const CryptKeyHandle& handle) {
            return ExportPublic(context(), record, handle);
        };
        row.import_secret = [](const KeyRecord&) { return CRYPT_ERR_UNSUPPORTED; };
        row.import_public = [](const KeyRecord& record) { return ImportPublic(context(), record); };
        row.generate = [](CryptKeyHandle& secretKey, CryptKeyHandle& publicKey, int bits) {
            return Generate(context(), secretKey, publicKey, bits);
        };
        row.random = [](uint8_t* buffer, size_t length) { return Random(context(), buffer, length); };
        row.public_encrypt = [](const uint8_t* data, size_t length, uint8_t* output, size_t size,
                                const CryptKeyHandle& handle) {
            return PublicEncrypt(context(), data, length, output, size, handle);
        };
        row.private_decrypt = [](const uint8_t* data, size_t length, uint8_t* output, size_t size,
                                 const CryptKeyHandle& handle) {
            return PrivateDecrypt(context(), data, length, output, size, handle);
        };
    }
};

}  // namespace

void InstallTokenEngine(CryptEngine& row, int16_t engineNumber) {
    row = CryptEngine{};
    row.id = engineNumber;
    row.present = 1;
    switch (engineNumber) {
        case CRYPT_ENGINE_ETOKEN: Row<CRYPT_ENGINE_ETOKEN>::Fill(row); break;
        case CRYPT_ENGINE_EXTENDED_TOKEN: Row<CRYPT_ENGINE_EXTENDED_TOKEN>::Fill(row); break;
        default: Row<CRYPT_ENGINE_ISBC_TOKEN>::Fill(row); break;
    }
    TokenContext& context = ContextOf(engineNumber);
    // Has to come before LoadEngineModule, which chooses the module by this number.
    context.engine = engineNumber;
    // LoadModule writes its status through this pointer later, so the row must stay at the same
    // address until RemoveTokenEngine.
    context.row = &row;
    context.slotIndex = 0;
    // A second Crypt_Initialize without Crypt_Done starts from a fresh module.
    context.module.Unload();
    // A failed load leaves the row present with the reason in its status, so on engines 2 and 5
    // control code 3 can still supply another module.
    row.status = LoadEngineModule(context);
    if (row.status == kModuleLoaded) SeedTokenRandom(context);
}

void RemoveTokenEngine(CryptEngine& row) {
    // An emptied row carries none of these numbers. Without the test, ContextOf would take it for
    // engine 6 and unload that engine's module.
    if (row.id == CRYPT_ENGINE_ETOKEN || row.id == CRYPT_ENGINE_EXTENDED_TOKEN ||
        row.id == CRYPT_ENGINE_ISBC_TOKEN) {
        TokenContext& context = ContextOf(row.id);
        context.WipePin();
        context.module.Unload();
        context.extended = nullptr;
        context.row = nullptr;
        // Row 2 keeps a path set by control code 3 for the next Crypt_Initialize.
        if (row.id != CRYPT_ENGINE_ETOKEN) context.modulePath.clear();
    }
    // Comes last, because the row's id was needed to find the context.
    row = CryptEngine{};
}

}  // namespace vesk
