#include "libvesk/src/keys/key_card.h"

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/vesk_error.h"
#include "libvesk/src/format/crc24.h"
#include "libvesk/src/format/radix64.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace vesk {

namespace {

constexpr std::string_view kCardStart = "Version: 01\r\nUser ID: ";
constexpr std::string_view kUserKeyLabel = "\r\nUser Key: ";
constexpr size_t kChecksumLength = 4;
// "=", the checksum characters and the terminating zero.
constexpr size_t kChecksumRoom = 1 + kChecksumLength + 1;

uint32_t CardCrc(std::string_view text) {
  return LibraryCrc24Table().Update(kCrc24Init, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

[[noreturn]] void Malformed() { throw VeskError(CRYPT_ERR_KEY_CARD); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Read as a signed 32-bit number is read: leading blanks, an optional sign, decimal digits up
// to the first other character. The serial is that number's 32 bits, so "-1" is 4294967295;
// values up to 4294967295 are taken as they are, so that every serial a card can be written
// for reads back. A number outside both ranges cannot come from a card this library wrote.
uint32_t ParseUserKey(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  constexpr uint64_t kLargestNegative = uint64_t{1} << 31;
  uint64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + static_cast<uint64_t>(text[at] - '0');
    if (value > (negative ? kLargestNegative : uint64_t{UINT32_MAX})) Malformed();
  }
  return negative ? static_cast<uint32_t>(0 - value) : static_cast<uint32_t>(value);
}

}  // namespace

int WriteKeyCard(char* output, size_t outputSize, const char* userId, uint32_t userKey) {
  if (outputSize == 0) return 0;
  const int formatted = std::snprintf(output, outputSize, "Version: 01\r\nUser ID: %s\r\nUser Key: %lu\r\n", userId,
                                      static_cast<unsigned long>(userKey));
  if (formatted < 0) return 0;
  const size_t length = static_cast<size_t>(formatted) < outputSize ? static_cast<size_t>(formatted) : outputSize - 1;
  if (outputSize - length < kChecksumRoom) return 0;
  char checksum[kChecksumLength];
  EncodeChecksum(CardCrc(std::string_view(output, length)), checksum);
  output[length] = '=';
  for (size_t i = 0; i < kChecksumLength; ++i) output[length + 1 + i] = checksum[i];
  output[length + 1 + kChecksumLength] = '\0';
  return static_cast<int>(length + 1 + kChecksumLength);
}

KeyCard ReadKeyCard(const char* text, size_t length) {
  std::string_view card(text, length);
  card = card.substr(0, card.find('\0'));
  const size_t split = card.rfind('=');
  if (split == std::string_view::npos) Malformed();
  const std::string_view body = card.substr(0, split);
  const std::string_view checksumText = card.substr(split + 1);
  // Not even a line end may follow the checksum.
  if (checksumText.size() != kChecksumLength) Malformed();
  if (body.substr(0, kCardStart.size()) != kCardStart) Malformed();

  KeyCard result;
  const size_t idStart = kCardStart.size();
  const size_t idEnd = std::min(body.find_first_of("\r\n", idStart), body.size());
  body.substr(idStart, std::min(idEnd - idStart, kKeyCardUserIdLength)).copy(result.userId, kKeyCardUserIdLength);
  const size_t label = body.find(kUserKeyLabel, idStart);
  if (label == std::string_view::npos) Malformed();
  result.userKey = ParseUserKey(body.substr(label + kUserKeyLabel.size()));

  char checksum[kChecksumLength];
  checksumText.copy(checksum, kChecksumLength);
  uint32_t stored = 0;
  if (!DecodeChecksum(checksum, stored) || stored != CardCrc(body)) Malformed();
  return result;
}

}  // namespace vesk
