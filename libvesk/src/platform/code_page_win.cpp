#include "libvesk/src/platform/code_page.h"

#include <windows.h>

namespace vesk {

namespace {

// Bytes of the UTF-8 sequence a lead byte starts; 0 for a byte that starts none.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xe0) == 0xc0) return 2;
  if ((lead & 0xf0) == 0xe0) return 3;
  if ((lead & 0xf8) == 0xf0) return 4;
  return 0;
}

}  // namespace

// One character at a time, so that the text stops at the first one that does not convert
// instead of taking a replacement character.
size_t Utf8ToCp1251(const char* text, char* out, size_t limit) {
  size_t written = 0;
  while (*text != '\0' && written < limit) {
    const size_t length = SequenceLength(static_cast<unsigned char>(*text));
    if (length == 0) break;
    wchar_t wide[2];
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, static_cast<int>(length), wide, 2);
    if (units <= 0) break;
    char narrow[2];
    BOOL lacking = FALSE;
    const int bytes =
        WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, wide, units, narrow, sizeof narrow, nullptr, &lacking);
    if (bytes != 1 || lacking) break;
    out[written++] = narrow[0];
    text += length;
  }
  return written;
}

}  // namespace vesk
