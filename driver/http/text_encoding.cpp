/*
 * Converts body text between UTF-8 and Cp1251 bytes. Decoding UTF-8 goes through ValidUtf8, which
 * checks and copies one sequence at a time. Encoding to UTF-8 copies the bytes unchecked.
 */
#include "driver/http/text_encoding.h"

#include "platform/text/ansi_text.h"

namespace halcyra {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at the start of bytes, or 0 (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF).
size_t WellFormedSequenceLength(std::string_view bytes) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  auto continuation = [&](size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return i < bytes.size() && byte(i) >= lo && byte(i) <= hi;
  };
  // Reads the first byte unconditionally, so bytes must not be empty; the loop in ValidUtf8
  // ensures that.
  unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // Only the second byte's range narrows: E0 80 80 fails as overlong because 80 is below A0, and
    // ED A0 80 fails because it would be surrogate U+D800.
    unsigned char lo = lead == 0xE0 ? 0xA0 : 0x80;
    unsigned char hi = lead == 0xED ? 0x9F : 0xBF;
    return continuation(1, lo, hi) && continuation(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    unsigned char lo = lead == 0xF0 ? 0x90 : 0x80;
    unsigned char hi = lead == 0xF4 ? 0x8F : 0xBF;
    return continuation(1, lo, hi) && continuation(2) && continuation(3) ? 4 : 0;
  }
  return 0;
}

}  // namespace

std::string ValidUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    size_t length = WellFormedSequenceLength(bytes);
    if (length == 0) {
      text += kReplacementCharacter;
      // Skips one byte, not the whole broken sequence, so valid text right behind it survives: E2
      // 82 41 gives two U+FFFD and then "A".
      bytes.remove_prefix(1);
    } else {
      text += bytes.substr(0, length);
      bytes.remove_prefix(length);
    }
  }
  return text;
}

ByteStream EncodeText(std::string_view text, TextEncoding encoding) {
  if (encoding == TextEncoding::Cp1251) {
    AnsiText ansi = ToAnsi(text);
    return ByteStream(ansi.bytes().begin(), ansi.bytes().end());
  }
  return ByteStream(text.begin(), text.end());
}

std::string DecodeText(const ByteStream& bytes, TextEncoding encoding) {
  std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return encoding == TextEncoding::Cp1251 ? FromAnsiBytes(raw) : ValidUtf8(raw);
}

}  // namespace halcyra
