#pragma once
// The value of a Basic "Authorization" header.
#include <string>
#include <string_view>

namespace halcyra {

// "Basic " + Base64 of user + ":" + password. Each character of the texts is one byte (Latin-1);
// when some character lies beyond U+00FF the UTF-8 bytes are used instead, as RFC 7617 allows.
std::string BasicAuthorization(std::string_view user, std::string_view password);

}  // namespace halcyra
