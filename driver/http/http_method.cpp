#include "driver/http/http_method.h"

#include <array>

namespace halcyra {
namespace {

constexpr std::array<std::string_view, 8> kMethodNames = {"GET",   "HEAD",   "POST",  "PUT",
                                                          "PATCH", "DELETE", "TRACE", "CONNECT"};

}  // namespace

std::string_view MethodName(THTTPMethod method) { return kMethodNames.at(static_cast<size_t>(method)); }

// Matches case exactly, so "get" gives nullopt.
std::optional<THTTPMethod> MethodFromName(std::string_view name) {
  for (size_t i = 0; i < kMethodNames.size(); ++i) {
    if (kMethodNames[i] == name) return static_cast<THTTPMethod>(i);
  }
  return std::nullopt;
}

}  // namespace halcyra
