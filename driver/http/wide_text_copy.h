#pragma once
// UTF-8 <-> UTF-16 for the Windows calls of the HTTP layer, until driver/support has its own
// (then this copy goes and the calls use that one).
#include <string>
#include <string_view>

namespace halcyra::http_wide {

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace halcyra::http_wide
