#pragma once
// The one place the HTTP library is called: a blocking exchange of one request on a connection
// opened and closed for it. The client logic talks to this interface only, so another platform
// swaps the implementation and keeps the logic.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/http/byte_stream.h"

namespace halcyra {

struct TransportSettings {
  std::chrono::milliseconds connect_timeout{60'000};
  // The longest stretch an exchange waits without receiving data.
  std::chrono::seconds receive_timeout{30};
  // A PEM file of certificates trusted besides the system's; empty for none.
  std::string extra_ca_bundle;
  // The system's PEM bundle of trusted certificates; empty for the one libcurl itself names.
  std::string system_ca_bundle;
  // The longest response body taken; a longer one fails the exchange.
  size_t max_body_bytes = size_t{64} * 1024 * 1024;
  // The most header lines a response may have.
  size_t max_header_lines = 1000;

  // The defaults above, overridden by HALCYRA_HTTP_CONNECT_TIMEOUT and HALCYRA_HTTP_RECEIVE_TIMEOUT
  // (whole seconds, above 0), HALCYRA_HTTP_MAX_BODY_MB (whole MiB, above 0) and HALCYRA_CA_BUNDLE
  // (a file path).
  static TransportSettings FromEnvironment();
};

struct TransportRequest {
  TransportRequest() = default;
  TransportRequest(const TransportRequest&) = delete;
  TransportRequest& operator=(const TransportRequest&) = delete;
  ~TransportRequest();  // wipes the header lines and the proxy password

  bool secure = false;
  std::string host;
  uint32_t port = 0;
  std::string object;  // path, document and query
  std::string method;
  std::vector<std::string> header_lines;  // "Name: value"
  const ByteStream* body = nullptr;
  std::string proxy_user;
  std::string proxy_password;
  TransportSettings settings;
};

struct TransportOutcome {
  int error_code = 0;         // 0 on success
  std::string error_message;  // the library's own text for the failure
  int32_t status_code = 0;    // 0 until a status line arrived
  std::string raw_headers;    // status line and headers of the final response, then an empty line
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Appends the response body to response_body; failures come back in the outcome.
  virtual TransportOutcome Exchange(const TransportRequest& request, ByteStream& response_body) = 0;
};

std::unique_ptr<HttpTransport> NewPlatformTransport();

// The library's message for an error code; empty when the code has none.
std::string TransportErrorMessage(int code);

}  // namespace halcyra
