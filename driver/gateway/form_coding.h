#pragma once
// The form encoding of the signed request and the decoding of the gateway's ERRMSG, both over
// 8-bit bytes.
#include <string>
#include <string_view>

namespace halcyra {

// Digits, ASCII letters, "_", "*", "-" and "." stay; a blank becomes "+"; every other byte
// becomes "%" and two upper-case hexadecimal digits.
std::string FormEncode(std::string_view bytes);

// "%" and two hexadecimal digits give that byte; "+" gives a blank; other bytes are copied.
// Raises GatewayError with kBadEscapeText when a "%" is not followed by two hexadecimal digits.
std::string FormDecode(std::string_view text);

}  // namespace halcyra
