#include "tools/vesk/secret_key_summary.h"

#include <string>

namespace vesktool {
namespace {

constexpr uint32_t kCrcStart = 0xB704CE;
constexpr uint32_t kCrcGenerator = 0x1864CFB;
constexpr int kSecretKeyTag = 5;
constexpr uint8_t kRsa = 1;

int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

void AddToCrc(uint32_t& crc, uint8_t byte) {
  crc ^= static_cast<uint32_t>(byte) << 16;
  for (int bit = 0; bit < 8; ++bit) {
    crc <<= 1;
    if (crc & 0x1000000) crc ^= kCrcGenerator;
  }
}

// One group of four characters: 1 to 3 bytes appended, or false.
bool DecodeGroup(std::string_view group, std::string& out) {
  const int a = SextetOf(group[0]), b = SextetOf(group[1]);
  if (a < 0 || b < 0) return false;
  out += static_cast<char>((a << 2) | (b >> 4));
  if (group[2] == '=') return group[3] == '=';
  const int c = SextetOf(group[2]);
  if (c < 0) return false;
  out += static_cast<char>(((b & 15) << 4) | (c >> 2));
  if (group[3] == '=') return true;
  const int d = SextetOf(group[3]);
  if (d < 0) return false;
  out += static_cast<char>(((c & 3) << 6) | d);
  return true;
}

// Reads big-endian unsigned numbers and skips bytes, never past the end.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}
  bool Number(size_t width, uint32_t& value) {
    if (bytes_.size() - at_ < width) return false;
    value = 0;
    for (size_t i = 0; i < width; ++i) value = (value << 8) | static_cast<uint8_t>(bytes_[at_++]);
    return true;
  }
  bool Skip(size_t count) {
    if (bytes_.size() - at_ < count) return false;
    at_ += count;
    return true;
  }
  // A multi-precision number: its bit count, its bytes skipped.
  bool BigNumber(uint32_t& bits) { return Number(2, bits) && Skip((bits + 7) / 8); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

// The first packet's body when it is a secret key packet (old framing).
std::optional<std::string_view> SecretKeyBody(std::string_view packets) {
  if (packets.empty()) return std::nullopt;
  const auto header = static_cast<uint8_t>(packets[0]);
  if ((header & 0xC0) != 0x80 || ((header >> 2) & 15) != kSecretKeyTag || (header & 3) == 3) return std::nullopt;
  ByteReader reader(packets.substr(1));
  uint32_t length = 0;
  const size_t width = size_t{1} << (header & 3);
  if (!reader.Number(width, length) || length > packets.size() - 1 - width) return std::nullopt;
  return packets.substr(1 + width, length);
}

}  // namespace

std::optional<std::string> Unarmor(std::string_view text) {
  std::string out;
  std::string group, checksum;
  bool line_start = true, in_checksum = false;
  for (char c : text) {
    if (static_cast<unsigned char>(c) & 0x80) return std::nullopt;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\0') continue;
    if (c == '\n') {
      if (in_checksum && !checksum.empty()) break;
      line_start = true;
      continue;
    }
    if (line_start && c == '=' && group.empty()) {
      in_checksum = true;
      line_start = false;
      continue;
    }
    line_start = false;
    std::string& collected = in_checksum ? checksum : group;
    collected += c;
    if (in_checksum && checksum.size() > 4) return std::nullopt;
    if (!in_checksum && group.size() == 4) {
      if (!DecodeGroup(group, out)) return std::nullopt;
      group.clear();
    }
  }
  std::string stored;
  if (!group.empty() || checksum.size() != 4 || !DecodeGroup(checksum, stored) || stored.size() != 3) {
    return std::nullopt;
  }
  uint32_t crc = kCrcStart;
  for (char byte : out) AddToCrc(crc, static_cast<uint8_t>(byte));
  const uint32_t expected = (uint32_t{static_cast<uint8_t>(stored[0])} << 16) |
                            (uint32_t{static_cast<uint8_t>(stored[1])} << 8) | static_cast<uint8_t>(stored[2]);
  if ((crc & 0xFFFFFF) != expected) return std::nullopt;
  return out;
}

std::optional<SecretKeySummary> SummariseSecretKey(std::string_view armored_text) {
  const auto packets = Unarmor(armored_text);
  if (!packets) return std::nullopt;
  const auto body = SecretKeyBody(*packets);
  if (!body) return std::nullopt;
  ByteReader reader(*body);
  SecretKeySummary summary;
  uint32_t version = 0, check = 0, algorithm = 0, exponent_bits = 0, protection = 0;
  if (!reader.Number(1, version) || !reader.Number(4, summary.serial) || !reader.Number(4, summary.created) ||
      !reader.Number(2, check) || !reader.Number(1, algorithm) || algorithm != kRsa ||
      !reader.BigNumber(summary.bits) || !reader.BigNumber(exponent_bits) || !reader.Number(1, protection) ||
      protection > 1) {
    return std::nullopt;
  }
  summary.protected_by_passphrase = protection == 1;
  return summary;
}

}  // namespace vesktool
