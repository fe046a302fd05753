#pragma once
// Percent-encoding of one query parameter pair "name=value".
#include <string>
#include <string_view>

namespace halcyra {

// Keeps ASCII letters, digits, "-", ".", "_", "~" and "="; every other byte becomes "%" and two
// upper-case hexadecimal digits (so "&", "+", "#" and blanks in a value cannot split the query).
std::string EncodeQueryPair(std::string_view pair);

}  // namespace halcyra
