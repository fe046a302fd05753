#pragma once
// UTF-8 text to the Windows Cyrillic code page (1251), for the modules that take their text so.

#include <cstddef>

namespace vesk {

// Writes at most `limit` bytes to `out` and returns how many; nothing is terminated. Text that
// does not convert completely (an invalid sequence, a character the code page lacks, no room
// left) is cut where it stops.
size_t Utf8ToCp1251(const char* text, char* out, size_t limit);

}  // namespace vesk
