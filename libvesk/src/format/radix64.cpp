/*
 * Turns bytes into base64 lines closed by a CRC-24, and back again. Armor and Unarmor go through
 * their input once, group by group, and feed the raw bytes of each group to a running CRC, so the
 * checksum covers the data and not the characters or line ends. Both directions rest on one
 * alphabet, from which the decoding table is built at compile time. The checksum functions reuse
 * the group coder, since three CRC bytes make exactly one full group.
 */
#include "libvesk/src/format/radix64.h"

#include "libvesk/src/format/crc24.h"

#include <array>

namespace vesk {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kGroupsPerLine = 16;
constexpr int kFault = -1;
constexpr int8_t kNotInAlphabet = -1;

// Inverts the alphabet: 'B' stands at position 1, so entry 66 holds 1. The 192 byte values outside
// the alphabet, '=' among them, keep -1.
constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> table{};
  for (auto& entry : table) entry = kNotInAlphabet;
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}
constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();

// Four characters for up to three bytes; missing bytes become "=".
void EncodeGroup(const uint8_t* bytes, size_t count, char* out) {
  const uint32_t b0 = bytes[0];
  const uint32_t b1 = count > 1 ? bytes[1] : 0;
  const uint32_t b2 = count > 2 ? bytes[2] : 0;
  // The first byte goes on top: 4D 61 6E gives 0x4D616E, which splits into 19, 22, 5 and 46, or
  // "TWFu".
  const uint32_t bits = b0 << 16 | b1 << 8 | b2;
  out[0] = kAlphabet[bits >> 18 & 0x3F];
  out[1] = kAlphabet[bits >> 12 & 0x3F];
  out[2] = count > 1 ? kAlphabet[bits >> 6 & 0x3F] : '=';
  out[3] = count > 2 ? kAlphabet[bits & 0x3F] : '=';
}

class ArmorWriter {
 public:
  ArmorWriter(char* output, size_t size) : output_(output), size_(size) {}

  bool Put(const char* text, size_t count) {
    // position_ never passes size_, so the subtraction cannot wrap. A piece that does not fit is
    // refused whole and position_ stays where it was.
    if (count > size_ - position_) return false;
    for (size_t i = 0; i < count; ++i) output_[position_++] = text[i];
    return true;
  }
  size_t position() const { return position_; }

 private:
  char* output_;
  size_t size_;
  size_t position_ = 0;
};

// Decodes one group of four; the number of bytes, or 0 when the group is malformed.
size_t DecodeGroup(const char* group, uint8_t* out) {
  const int8_t c0 = kDecode[static_cast<uint8_t>(group[0])];
  const int8_t c1 = kDecode[static_cast<uint8_t>(group[1])];
  // '=' is not in the alphabet, so padding in either of the first two places fails here: a group
  // carries at least one byte.
  if (c0 == kNotInAlphabet || c1 == kNotInAlphabet) return 0;
  out[0] = static_cast<uint8_t>(c0 << 2 | c1 >> 4);
  if (group[2] == '=') return 1;
  const int8_t c2 = kDecode[static_cast<uint8_t>(group[2])];
  if (c2 == kNotInAlphabet) return 0;
  out[1] = static_cast<uint8_t>((c1 & 0x0F) << 4 | c2 >> 2);
  if (group[3] == '=') return 2;
  const int8_t c3 = kDecode[static_cast<uint8_t>(group[3])];
  if (c3 == kNotInAlphabet) return 0;
  out[2] = static_cast<uint8_t>((c2 & 0x03) << 6 | c3);
  return 3;
}

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\0'; }

}  // namespace

int Armor(const uint8_t* data, size_t length, char* output, size_t outputSize) {
  if (output == nullptr || (data == nullptr && length > 0)) return kFault;
  ArmorWriter writer(output, outputSize);
  uint32_t crc = kCrc24Init;
  size_t groupsOnLine = 0;
  char group[4];
  for (size_t offset = 0; offset < length; offset += 3) {
    const size_t count = length - offset < 3 ? length - offset : 3;
    EncodeGroup(data + offset, count, group);
    if (!writer.Put(group, 4)) return kFault;
    crc = LibraryCrc24Table().Update(crc, data + offset, count);
    // 16 groups of 4 characters make a line of 64, which is 48 bytes of data.
    if (++groupsOnLine == kGroupsPerLine) {
      if (!writer.Put("\r\n", 2)) return kFault;
      groupsOnLine = 0;
    }
  }
  // A full last line already has its line end, so 48 bytes give one CR LF and not two. Empty data
  // gives no line at all, only the checksum.
  if (groupsOnLine > 0 && !writer.Put("\r\n", 2)) return kFault;

  char checksum[4];
  EncodeChecksum(crc, checksum);
  if (!writer.Put("=", 1) || !writer.Put(checksum, 4) || !writer.Put("", 1)) return kFault;
  // The terminating zero is taken off the count: 48 bytes give 64 + 2 + 5 = 71.
  return static_cast<int>(writer.position() - 1);
}

int Unarmor(const char* text, size_t length, uint8_t* output, size_t outputSize) {
  if (text == nullptr || (output == nullptr && outputSize > 0)) return kFault;
  uint32_t crc = kCrc24Init;
  size_t written = 0;
  char group[4];
  size_t inGroup = 0;
  char checksum[4];
  size_t inChecksum = 0;
  bool lineStart = true;
  bool checksumMode = false;

  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if ((static_cast<uint8_t>(c) & 0x80) != 0) return kFault;
    // Skipped characters leave lineStart alone, so a '=' after leading blanks still opens the
    // checksum.
    if (IsSkipped(c)) continue;
    if (c == '\n') {
      lineStart = true;
      continue;
    }
    if (checksumMode) {
      if (lineStart) break;  // the checksum line is over; the rest is not ours
      if (inChecksum == sizeof checksum) return kFault;
      checksum[inChecksum++] = c;
      continue;
    }
    // Only at the start of a line does '=' open the checksum; elsewhere it is padding and goes
    // into the group. A group still partial at this point is caught after the loop.
    if (lineStart && c == '=') {
      checksumMode = true;
      lineStart = false;
      continue;
    }
    lineStart = false;
    group[inGroup++] = c;
    if (inGroup < 4) continue;
    inGroup = 0;
    // DecodeGroup may write three bytes, so room for three is required even when padding leaves
    // fewer: "QQ==" yields one byte but needs an output of 3.
    if (outputSize - written < 3) return kFault;
    const size_t decoded = DecodeGroup(group, output + written);
    if (decoded == 0) return kFault;
    crc = LibraryCrc24Table().Update(crc, output + written, decoded);
    written += decoded;
  }

  if (inGroup != 0 || inChecksum != 4) return kFault;
  uint32_t storedCrc = 0;
  // The decoded bytes are already in the output when the checksum turns out wrong, so a caller
  // must go by the result and not by the buffer.
  if (!DecodeChecksum(checksum, storedCrc) || storedCrc != crc) return kFault;
  if (written > static_cast<size_t>(INT32_MAX)) return kFault;
  return static_cast<int>(written);
}

void EncodeChecksum(uint32_t crc, char (&out)[4]) {
  const uint8_t bytes[3] = {static_cast<uint8_t>(crc >> 16), static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
  EncodeGroup(bytes, 3, out);
}

bool DecodeChecksum(const char (&in)[4], uint32_t& crc) {
  for (const char c : in) {
    if (kDecode[static_cast<uint8_t>(c)] == kNotInAlphabet) return false;
  }
  uint8_t bytes[3];
  if (DecodeGroup(in, bytes) != 3) return false;
  crc = static_cast<uint32_t>(bytes[0]) << 16 | static_cast<uint32_t>(bytes[1]) << 8 | bytes[2];
  return true;
}

}  // namespace vesk
