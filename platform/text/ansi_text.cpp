/*
 * Translates between UTF-8 and CP1251 one character at a time, with a code point as the middle
 * step. ToAnsi reads with NextCodePoint and writes with EncodeCodePoint; FromAnsiBytes reads with
 * DecodeByte and writes with AppendUtf8. A character that cannot be carried over is replaced by a
 * substitute and the conversion goes on.
 */
#include "platform/text/ansi_text.h"

#include <array>
#include <cstdint>

namespace halcyra {
namespace {

// Unicode code points of CP1251 bytes 0x80..0xBF; 0xC0..0xFF map to U+0410..U+044F.
constexpr std::array<char16_t, 64> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

char32_t DecodeByte(uint8_t b) {
  if (b < 0x80) return b;
  // These letters form one unbroken run: 0xE0 gives 0x0410 + 0x20 = U+0430.
  if (b >= 0xC0) return 0x0410 + (b - 0xC0);
  return kHighHalf[b - 0x80];
}

char EncodeCodePoint(char32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<char>(0xC0 + (cp - 0x0410));
  for (size_t i = 0; i < kHighHalf.size(); ++i) {
    // U+FFFD is shut out because the table holds it for byte 0x98; malformed input would otherwise
    // become that byte and not '?'. U+2116 is found at i = 57 and gives 0xB9.
    if (kHighHalf[i] == cp && cp != 0xFFFD) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// Three bytes are enough, as DecodeByte yields nothing above U+FFFD. U+0410 takes the middle
// branch and gives D0 90.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Reads one UTF-8 sequence at utf8[i]; advances i. Returns U+FFFD for a malformed sequence.
char32_t NextCodePoint(std::string_view utf8, size_t& i) {
  const auto lead = static_cast<uint8_t>(utf8[i++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so it starts the next character: C3 41 gives U+FFFD and
    // then 'A'.
    if (i >= utf8.size() || (static_cast<uint8_t>(utf8[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<uint8_t>(utf8[i++]) & 0x3F);
  }
  return cp;
}

}  // namespace

AnsiText ToAnsi(std::string_view utf8) {
  std::string out;
  // Each character takes at least one byte of UTF-8 and gives exactly one of CP1251, so this
  // reserve suffices.
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) out += EncodeCodePoint(NextCodePoint(utf8, i));
  return AnsiText::FromBytes(std::move(out));
}

std::string FromAnsiBytes(std::string_view cp1251) {
  std::string out;
  out.reserve(cp1251.size() * 2);
  for (char c : cp1251) AppendUtf8(out, DecodeByte(static_cast<uint8_t>(c)));
  return out;
}

std::string FromAnsi(const AnsiText& text) { return FromAnsiBytes(text.bytes()); }

}  // namespace halcyra
