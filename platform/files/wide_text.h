#pragma once
// UTF-8 text of the driver to and from the UTF-16 text of the Windows API (wchar_t is 16 bits
// there). Converted at each call of that API; nothing else in the driver holds wide text.
#include <string>
#include <string_view>

namespace halcyra {

// Malformed UTF-8 becomes U+FFFD, as the platform's conversion does. Embedded NULs are kept.
std::wstring WideFromUtf8(std::string_view utf8);

// Unpaired surrogates become U+FFFD. Embedded NULs are kept.
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace halcyra
