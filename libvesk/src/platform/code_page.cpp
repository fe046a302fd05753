/*
 * Converts UTF-8 to code page 1251 through iconv; the result is counted from the room left, so
 * whatever was converted before a failure still counts.
 */
#include "libvesk/src/platform/code_page.h"

#include <iconv.h>

#include <cstring>

namespace vesk {

size_t Utf8ToCp1251(const char* text, char* out, size_t limit) {
  iconv_t convert = iconv_open("CP1251", "UTF-8");
  if (convert == reinterpret_cast<iconv_t>(-1)) return 0;
  char* in = const_cast<char*>(text);
  size_t inLeft = std::strlen(text);
  char* next = out;
  size_t outLeft = limit;
  iconv(convert, &in, &inLeft, &next, &outLeft);
  iconv_close(convert);
  return limit - outLeft;
}

}  // namespace vesk
