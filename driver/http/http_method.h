#pragma once
// HTTP verbs; the verb written on the wire is always the element's name.
#include <optional>
#include <string_view>

namespace halcyra {

enum class THTTPMethod { GET, HEAD, POST, PUT, PATCH, DELETE, TRACE, CONNECT };

std::string_view MethodName(THTTPMethod method);
std::optional<THTTPMethod> MethodFromName(std::string_view name);

}  // namespace halcyra
