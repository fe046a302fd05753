#pragma once
// The one place the HTTP library is called: a blocking exchange of one request on a connection
// opened and closed for it. The client logic talks to this interface only, so another platform
// swaps the implementation and keeps the logic. Every connection the driver makes goes through
// it: the gateway exchange and the catalog download differ only in the body sink and settings.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "driver/http/byte_stream.h"

namespace halcyra {

inline constexpr const char* kTotalTimeoutVariable = "HALCYRA_HTTP_TOTAL_TIMEOUT";
inline constexpr const char* kCatalogTotalTimeoutVariable = "HALCYRA_CATALOG_TOTAL_TIMEOUT";
inline constexpr const char* kMinSpeedVariable = "HALCYRA_HTTP_MIN_SPEED";

struct TransportSettings {
  std::chrono::milliseconds connect_timeout{60'000};
  // The longest stretch an exchange waits without receiving data.
  std::chrono::seconds receive_timeout{30};
  // The overall deadline: an exchange ends connect_timeout + transfer_budget after it began,
  // however its bytes come (a peer dripping a byte at a time never resets it).
  std::chrono::milliseconds transfer_budget{120'000};
  // The variable that sets transfer_budget, named in the text of an exchange that overran it.
  const char* budget_variable = kTotalTimeoutVariable;
  // Once the answer has begun, each stretch of speed_window (the receive time-out's length) must
  // bring at least min_speed bytes a second on average; far below what a real reply or catalog
  // download moves.
  size_t min_speed = 1024;
  std::chrono::milliseconds speed_window{30'000};
  // The largest piece the body is handed on in; 0 for the library's own.
  size_t receive_chunk = 0;
  // A PEM file of certificates trusted besides the system's; empty for none.
  std::string extra_ca_bundle;
  // The system's PEM bundle of trusted certificates; empty for the one libcurl itself names.
  std::string system_ca_bundle;
  // The longest response body taken; a longer one fails the exchange.
  size_t max_body_bytes = size_t{64} * 1024 * 1024;
  // The most header lines a response may have.
  size_t max_header_lines = 1000;

  // The defaults above, overridden by HALCYRA_HTTP_CONNECT_TIMEOUT, HALCYRA_HTTP_RECEIVE_TIMEOUT
  // and HALCYRA_HTTP_TOTAL_TIMEOUT (whole seconds, above 0), HALCYRA_HTTP_MIN_SPEED (bytes a
  // second, above 0), HALCYRA_HTTP_MAX_BODY_MB (whole MiB, above 0) and HALCYRA_CA_BUNDLE (a file
  // path).
  static TransportSettings FromEnvironment();
  // The same for a catalog download: a larger body cap, a budget of 30 minutes overridden by
  // HALCYRA_CATALOG_TOTAL_TIMEOUT, and the body handed on in pieces of 1024 bytes for the
  // progress display.
  static TransportSettings ForDownloads(size_t max_body_bytes);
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
  // What a callback raised to end the transfer (the sink's own failure, a cap), to be raised
  // again by a caller that wants it as it was.
  std::exception_ptr callback_failure;
};

// Where a response body goes as it arrives. An exception from any of these ends the exchange
// (it never crosses the library's frames; it comes back as the outcome's callback_failure).
class BodySink {
 public:
  virtual ~BodySink() = default;
  // The final response's headers are complete: its status and declared length (-1 when it
  // declared none). Once per exchange, before the first Append; also for an empty body.
  virtual void Begin(int32_t status, int64_t declared_length) = 0;
  virtual void Append(const uint8_t* data, size_t size) = 0;
  // Called while the exchange waits as well as when bytes move, at least about once a second
  // where the platform allows (on WinINet: after each read). By default it runs the thread's
  // wait work (driver/support/wait_work.h).
  virtual void Progress();
};

// Keeps the body in memory, reserving a declared length up to the cap at once so a large body
// is not regrown (and so held twice) on its way in.
class ByteStreamSink : public BodySink {
 public:
  ByteStreamSink(ByteStream& body, size_t cap) : body_(body), cap_(cap) {}
  void Begin(int32_t status, int64_t declared_length) override;
  void Append(const uint8_t* data, size_t size) override;

 private:
  ByteStream& body_;
  size_t cap_;
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Hands the response body to `sink` within the request's caps; failures come back in the
  // outcome.
  virtual TransportOutcome Exchange(const TransportRequest& request, BodySink& sink) = 0;
  // Appends the response body to response_body.
  TransportOutcome Exchange(const TransportRequest& request, ByteStream& response_body);
};

std::unique_ptr<HttpTransport> NewPlatformTransport();
// Frees what the platform's transport keeps for the process's later exchanges (resumable TLS
// sessions), as the module is unloaded with no exchange left.
void ReleaseTransportCaches();

// The library's message for an error code; empty when the code has none.
std::string TransportErrorMessage(int code);

}  // namespace halcyra
