#pragma once
// UTF-16 text as bytes of a file, to the driver's UTF-8.
#include <string>
#include <string_view>

namespace halcyra {

enum class ByteOrder { LittleEndian, BigEndian };

// Unpaired surrogates and a trailing odd byte become U+FFFD.
std::string Utf8FromUtf16Bytes(std::string_view bytes, ByteOrder order);

}  // namespace halcyra
