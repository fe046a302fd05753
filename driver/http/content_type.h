#pragma once
// Content types the model and the exchange treat specially.
#include <string_view>

namespace halcyra {

inline constexpr std::string_view kMultipartMixed = "multipart/mixed";
inline constexpr std::string_view kApplicationHttp = "application/http";
inline constexpr std::string_view kApplicationJson = "application/json";
inline constexpr std::string_view kHttpRequestPart = "application/http; msgtype=request";
inline constexpr std::string_view kHttpResponsePart = "application/http; msgtype=response";

// True when the whole Content-Type value names a binary type, letter case aside; a value that
// carries parameters after the type is not binary.
bool IsBinaryContentType(std::string_view content_type);

}  // namespace halcyra
