// Signing and verification of documents, signature blocks and inline signatures.

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/api_guard.h"
#include "libvesk/src/core/library_state.h"
#include "libvesk/src/engine/engine_table.h"
#include "libvesk/src/format/envelope.h"
#include "libvesk/src/sign/inline_signature.h"
#include "libvesk/src/sign/signature.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace vesk {
namespace {

// The entry points take char text while the requests hold byte pointers; this only changes the
// pointer's type and copies nothing.
const uint8_t* Bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

// Clamps a negative size to 0, because a plain cast of -1 to size_t would claim an enormous output
// buffer.
size_t OutputSize(int size) { return size > 0 ? static_cast<size_t>(size) : 0; }

int SignWithSelector(const char* text, size_t length, char* output, int outputSize, const CryptKeyHandle& key,
                     const CryptEngine& engine) {
  SignRequest request;
  request.data = Bytes(text);
  request.length = length;
  request.key = &key;
  request.output = output;
  request.outputSize = outputSize;
  request.engine = &engine;
  request.hashChoice = Library().hashSelector;
  return MakeSignature(request);
}

int CheckOver(const char* text, size_t length, const char* block, int blockLength, const CryptKeyHandle& key,
              SignatureRecord* record) {
  CheckRequest request;
  request.data = Bytes(text);
  request.length = length;
  request.block = block;
  request.blockLength = blockLength;
  request.key = &key;
  request.record = record;
  request.engine = &RequirePresentEngine(key.engine);
  return CheckSignature(request);
}

int WriteSignedDocument(const char* text, size_t length, const char* signature, int signatureLength, char* output,
                        int outputSize, const CryptKeyHandle& key) {
  EnvelopeRecord envelope;
  envelope.version = 1;
  std::memcpy(envelope.type, kTypeSignedMessage, sizeof envelope.type);
  SetEnvelopeName(envelope.name1, key.name);
  envelope.serial1 = key.serial;
  envelope.text = text;
  envelope.textLength = static_cast<int>(length);
  envelope.plainLength = static_cast<int>(length);
  envelope.signature = signature;
  envelope.signatureLength = signatureLength;
  return WriteEnvelope(output, OutputSize(outputSize), &envelope);
}

// Closes the handle the lookup function filled, whatever the verification does.
class LookedUpKey {
 public:
  LookedUpKey() = default;
  ~LookedUpKey() {
    if (opened_) Crypt_CloseKey(&handle_);
  }
  LookedUpKey(const LookedUpKey&) = delete;
  LookedUpKey& operator=(const LookedUpKey&) = delete;

  CryptKeyHandle* handle() { return &handle_; }
  void MarkOpened() { opened_ = true; }

 private:
  CryptKeyHandle handle_{};
  bool opened_ = false;
};

}  // namespace
}  // namespace vesk

using namespace vesk;

extern "C" {

int Crypt_Sign(const char* text, int length, char* output, int outputSize, const CryptKeyHandle* secretKey) {
  return Guarded([&] {
    RequireArguments(text, output, secretKey);
    const CryptEngine& engine = RequirePresentEngine(secretKey->engine);
    const size_t textLength = TextLength(text, length);
    std::vector<char> block(textLength + kSignatureWorkingSpace);
    const int signatureLength =
        SignWithSelector(text, textLength, block.data(), static_cast<int>(block.size()), *secretKey, engine);
    if (signatureLength <= 0) return signatureLength;
    return WriteSignedDocument(text, textLength, block.data(), signatureLength, output, outputSize, *secretKey);
  });
}

int Crypt_Sign2(const char* text, int length, char* output, int outputSize, const CryptKeyHandle* secretKey) {
  return Guarded([&] {
    RequireArguments(text, secretKey);
    const CryptEngine& engine = RequirePresentEngine(secretKey->engine);
    return SignWithSelector(text, TextLength(text, length), output, outputSize, *secretKey, engine);
  });
}

int Crypt_Verify(const char* document, int length, const char** text, int* textLength,
                 const CryptKeyHandle* publicKey) {
  return Guarded([&] {
    RequireArguments(document, publicKey);
    RequirePresentEngine(publicKey->engine);
    EnvelopeRecord envelope;
    const int read = ReadEnvelope(document, TextLength(document, length), &envelope);
    if (read < 0) return read;
    if (read == 0 || std::string_view(envelope.type) != kTypeSignedMessage) {
      return CRYPT_ERR_DOC_TYPE;
    }
    const int checked = CheckOver(envelope.text, static_cast<size_t>(envelope.textLength), envelope.signature,
                                  envelope.signatureLength, *publicKey, nullptr);
    if (checked != CRYPT_OK) return checked;
    if (text != nullptr) *text = envelope.text;
    if (textLength != nullptr) *textLength = envelope.textLength;
    return CRYPT_OK;
  });
}

int Crypt_Verify3(const char* text, int length, const char* signature, int signatureLength,
                  const CryptKeyHandle* publicKey) {
  return Guarded([&] {
    RequireArguments(text, signature, publicKey);
    RequirePresentEngine(publicKey->engine);
    const size_t blockLength = TextLength(signature, signatureLength);
    return CheckOver(text, TextLength(text, length), signature, static_cast<int>(blockLength), *publicKey, nullptr);
  });
}

int Crypt_Verify_Detached(const char* text, int length, const char** signedText, int* signedTextLength,
                          const CryptKeyHandle* publicKey) {
  return Guarded([&] {
    RequireArguments(text, publicKey);
    InlineSignature inlined = ReadInlineSignature(text, TextLength(text, length));
    const int checked = CheckOver(inlined.text.data(), inlined.textLength, nullptr, 0, *publicKey, &inlined.record);
    if (checked != CRYPT_OK) return checked;
    std::vector<char>& storage = Library().detachedText;
    storage = std::move(inlined.text);
    if (signedText != nullptr) *signedText = storage.data();
    if (signedTextLength != nullptr) *signedTextLength = static_cast<int>(inlined.textLength);
    return CRYPT_OK;
  });
}

int Crypt_Verify2(const char* text, int length, CryptKeyLookup lookup, void* value1, void* value2,
                  uint32_t* signerSerial) {
  return Guarded([&] {
    RequireArguments(text);
    if (lookup == nullptr) return CRYPT_ERR_ARGS;
    InlineSignature inlined = ReadInlineSignature(text, TextLength(text, length));
    const uint32_t serial = inlined.record.signerSerial;
    if (serial == 0) return CRYPT_ERR_NO_SIGNER;
    if (signerSerial != nullptr) *signerSerial = serial;
    LookedUpKey key;
    const int found = lookup(serial, key.handle(), value1, value2);
    if (found != 0) return found;
    key.MarkOpened();
    return CheckOver(inlined.text.data(), inlined.textLength, nullptr, 0, *key.handle(), &inlined.record);
  });
}

}  // extern "C"
