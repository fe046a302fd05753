#pragma once
// The Russian text of a failed HTTP reply, in place of the server's English reason phrase.
#include <cstdint>
#include <string>

namespace halcyra {

// "<what the status means> (код ответа HTTP=<status>)"; a status without a text of its own is
// told by its class (redirect, client's or server's error).
std::string HttpStatusFailureText(int32_t status);

}  // namespace halcyra
