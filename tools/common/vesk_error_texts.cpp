#include "tools/common/vesk_error_texts.h"

#include <array>
#include <utility>

#include "libvesk/include/vesk.h"

namespace halcyra::tools {
namespace {

constexpr std::array<std::pair<int, std::string_view>, 27> kTexts = {{
    {CRYPT_ERR_ARGS, "invalid argument or output buffer too small"},
    {CRYPT_ERR_MEMORY, "out of memory, or the output does not fit"},
    {CRYPT_ERR_FORMAT, "the text is not in the expected format"},
    {CRYPT_ERR_TRUNCATED, "the key or signature data is cut short"},
    {CRYPT_ERR_STRUCTURE, "the key or signature data is damaged (bad packet structure)"},
    {CRYPT_ERR_ALGORITHM, "unknown or unsupported algorithm, or the document is not signed"},
    {CRYPT_ERR_LENGTH, "a number, key size or message length is out of range"},
    {CRYPT_ERR_PASSPHRASE, "wrong or missing passphrase"},
    {CRYPT_ERR_DOC_TYPE, "the file is not of the expected kind"},
    {CRYPT_ERR_DECODE, "the radix-64 data cannot be decoded (damaged or bad checksum)"},
    {CRYPT_ERR_ENCODE, "the radix-64 data cannot be produced"},
    {CRYPT_ERR_ENGINE_TYPE, "no such engine"},
    {CRYPT_ERR_ENGINE_NOT_READY, "the engine is not ready"},
    {CRYPT_ERR_UNSUPPORTED, "the library does not support this operation"},
    {CRYPT_ERR_FILE_NOT_FOUND, "the file cannot be opened"},
    {CRYPT_ERR_FILE_READ, "the file cannot be read or is empty"},
    {CRYPT_ERR_KEY_UNUSABLE, "the key cannot be used for this (wrong kind or damaged)"},
    {CRYPT_ERR_SIGN, "signing failed"},
    {CRYPT_ERR_KEY_NOT_FOUND, "no public key with that serial"},
    {CRYPT_ERR_BAD_SIGNATURE, "BAD signature (or the required certification is missing)"},
    {CRYPT_ERR_FILE_CREATE, "the output file cannot be created"},
    {CRYPT_ERR_FILE_WRITE, "the output file cannot be written"},
    {CRYPT_ERR_KEY_CARD, "the key card is malformed or its checksum is wrong"},
    {CRYPT_ERR_KEYGEN, "key pair generation failed"},
    {CRYPT_ERR_ENCRYPT, "encryption failed"},
    {CRYPT_ERR_DECRYPT, "decryption failed (wrong key or damaged data)"},
    {CRYPT_ERR_NO_SIGNER, "the signature names no signer"},
}};

}  // namespace

std::string_view ErrorText(int code) {
  for (const auto& [known, text] : kTexts) {
    if (known == code) return text;
  }
  return "unknown error";
}

std::string DescribeFailure(std::string_view doing, int code) {
  std::string line(doing);
  if (!line.empty()) line += ": ";
  line += ErrorText(code);
  line += " (code " + std::to_string(code) + ")";
  return line;
}

}  // namespace halcyra::tools
