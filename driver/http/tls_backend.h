#pragma once
// The trust store is handed to each connection as an OpenSSL object, so the exchange needs a
// libcurl that runs on OpenSSL; this is checked at run time, not assumed.
#include <string>
#include <string_view>

namespace halcyra {

// The TLS library the loaded libcurl uses, as libcurl names it ("OpenSSL/3.0.19").
std::string CurrentTlsBackend();

// Empty when a libcurl on this TLS library can take the trust store; otherwise the text an HTTPS
// exchange fails with.
std::string TlsBackendProblem(std::string_view backend);

}  // namespace halcyra
