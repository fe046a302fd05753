#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk {

inline constexpr int kEnvelopeNameLength = 20;

// A text envelope in memory. When read, text and signature point into the caller's data.
struct EnvelopeRecord {
  int version = 0;
  char type[3] = {};                         // "SM", "NS" or "NM"
  char name1[kEnvelopeNameLength + 1] = {};  // owner or signer
  uint32_t serial1 = 0;
  char name2[kEnvelopeNameLength + 1] = {};  // certifier, else empty
  uint32_t serial2 = 0;
  const char* text = nullptr;
  int textLength = 0;
  int plainLength = 0;  // "SM": the text length; keys: packet bytes
  const char* signature = nullptr;
  int signatureLength = 0;
};

inline constexpr char kTypeSignedMessage[] = "SM";
inline constexpr char kTypePublicKeyFile[] = "NS";
inline constexpr char kTypeSecretKeyFile[] = "NM";

// Characters written (a zero byte follows them, not counted); CRYPT_ERR_ARGS for a null
// buffer or record; 0 when the envelope with its terminator does not fit.
int WriteEnvelope(char* output, size_t outputSize, const EnvelopeRecord* record);

// Characters consumed, leading white space included; 0 for an empty input; CRYPT_ERR_ARGS for
// null pointers; CRYPT_ERR_FORMAT for anything off the layout.
int ReadEnvelope(const char* data, size_t length, EnvelopeRecord* record);

// Copies a name into a record field, cut to the field.
void SetEnvelopeName(char (&field)[kEnvelopeNameLength + 1], const char* name);

}  // namespace vesk
