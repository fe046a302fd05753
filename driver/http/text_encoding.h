#pragma once
// The text encodings of request and response bodies: UTF-8, and the 8-bit Cyrillic code page the
// gateway speaks.
#include <string>
#include <string_view>

#include "driver/http/byte_stream.h"

namespace halcyra {

enum class TextEncoding { Utf8, Cp1251 };

// The bytes of UTF-8 text in encoding, without a byte-order mark.
ByteStream EncodeText(std::string_view text, TextEncoding encoding);
// UTF-8 text of bytes in encoding, no byte-order-mark detection; malformed bytes become U+FFFD.
std::string DecodeText(const ByteStream& bytes, TextEncoding encoding);
// Malformed sequences of bytes that claim to be UTF-8 become U+FFFD, one per byte.
std::string ValidUtf8(std::string_view bytes);

}  // namespace halcyra
