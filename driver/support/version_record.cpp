#include "driver/support/version_record.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace halcyra {
namespace {

constexpr std::array<uint8_t, 4> kMagic = {'H', 'V', 'R', '1'};

// Bounds-checked little-endian reader over the record bytes.
class RecordCursor {
 public:
  explicit RecordCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  std::optional<uint16_t> Number() {
    // position_ never passes the end, so this subtraction cannot wrap; adding to position_ instead
    // could overflow.
    if (bytes_.size() - position_ < 2) return std::nullopt;
    // Low byte first: E3 04 reads as 0x04E3.
    const uint16_t value = static_cast<uint16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
    position_ += 2;
    return value;
  }

  // Copies the bytes out, so a decoded record does not depend on the input buffer. Length 0 gives
  // an empty string, not nullopt.
  std::optional<std::string> Text(size_t length) {
    if (bytes_.size() - position_ < length) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(bytes_.data() + position_), length);
    position_ += length;
    return text;
  }

  // Has to be called first: it compares from the start of the bytes and sets the position to 4
  // rather than advancing it.
  bool Magic() {
    if (bytes_.size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), bytes_.begin())) return false;
    position_ = kMagic.size();
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

void PutNumber(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Guards the entry counts as well as the text lengths, since both are stored in 16 bits; 65535
// passes and 65536 throws instead of being cut to 0.
uint16_t CheckedLength(size_t length) {
  if (length > UINT16_MAX) throw std::length_error("version record entry longer than 65535 bytes");
  return static_cast<uint16_t>(length);
}

}  // namespace

std::string StringBlockName(const VersionTranslation& translation) {
  // Fixed width, so that code pages such as 0 or 65001 name their block as the writer does.
  char name[9];
  // Eight digits and the closing NUL fill the nine bytes; code page 65001 gives FDE9 and 0 gives
  // 0000.
  std::snprintf(name, sizeof name, "%04X%04X", translation.language, translation.codePage);
  return name;
}

// With translations 0419/04E3 and 0409/04B0, a name held only by the second misses under 041904E3
// and is found under 040904B0. A stored empty value also ends the search, and a block without a
// translation entry is not consulted.
std::string VersionStringValue(const VersionRecord& record, std::string_view name) {
  for (const auto& translation : record.translations) {
    const std::string key = "StringFileInfo\\" + StringBlockName(translation) + "\\" + std::string(name);
    if (const auto found = record.values.find(key); found != record.values.end()) return found->second;
  }
  return {};
}

std::string FileVersionString(const VersionRecord& record) { return VersionStringValue(record, "FileVersion"); }

// Values are written in the map's key order, so equal records give equal bytes. Throws
// std::length_error when a count or a text exceeds 16 bits.
std::vector<uint8_t> EncodeVersionRecord(const VersionRecord& record) {
  std::vector<uint8_t> out(kMagic.begin(), kMagic.end());
  for (uint16_t part : record.fileVersion) PutNumber(out, part);
  PutNumber(out, CheckedLength(record.translations.size()));
  PutNumber(out, CheckedLength(record.values.size()));
  for (const auto& translation : record.translations) {
    PutNumber(out, translation.language);
    PutNumber(out, translation.codePage);
  }
  for (const auto& [key, value] : record.values) {
    PutNumber(out, CheckedLength(key.size()));
    PutNumber(out, CheckedLength(value.size()));
    out.insert(out.end(), key.begin(), key.end());
    out.insert(out.end(), value.begin(), value.end());
  }
  return out;
}

std::optional<VersionRecord> DecodeVersionRecord(std::span<const uint8_t> bytes) {
  RecordCursor cursor(bytes);
  if (!cursor.Magic()) return std::nullopt;
  VersionRecord record;
  for (auto& part : record.fileVersion) {
    const auto number = cursor.Number();
    if (!number) return std::nullopt;
    part = *number;
  }
  const auto translationCount = cursor.Number();
  const auto valueCount = cursor.Number();
  // Both counts are read before either is checked; a failed read does not move the cursor, so this
  // is harmless.
  if (!translationCount || !valueCount) return std::nullopt;
  for (uint16_t i = 0; i < *translationCount; ++i) {
    const auto language = cursor.Number();
    const auto codePage = cursor.Number();
    if (!language || !codePage) return std::nullopt;
    record.translations.push_back({*language, *codePage});
  }
  for (uint16_t i = 0; i < *valueCount; ++i) {
    // Both lengths precede both texts, so they must be read together before the key.
    const auto keyLength = cursor.Number();
    const auto valueLength = cursor.Number();
    if (!keyLength || !valueLength) return std::nullopt;
    auto key = cursor.Text(*keyLength);
    auto value = cursor.Text(*valueLength);
    if (!key || !value) return std::nullopt;
    // emplace leaves an existing key alone, which is what makes the first duplicate win.
    record.values.emplace(std::move(*key), std::move(*value));
  }
  return record;
}

}  // namespace halcyra
