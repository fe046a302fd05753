// The exchange on libcurl: one easy handle and connection per exchange, HTTP/1.1, certificate
// validation on against the process's shared trust store, TLS sessions resumed from the
// process's cache, the proxy variables of the environment honoured,
// bounded connect and receive waits, an overall deadline and a minimum speed, a bounded answer.
#include <curl/curl.h>
#include <openssl/opensslv.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>

#include "driver/http/callback_guard.h"
#include "driver/http/curl_failure_text.h"
#include "driver/http/http_error.h"
#include "driver/http/http_transport.h"
#include "driver/http/text_lines.h"
#include "driver/http/tls_backend.h"
#include "driver/http/tls_session_share.h"
#include "driver/http/transfer_clock.h"
#include "driver/http/trust_store.h"

namespace halcyra {
namespace {

constexpr const char* kFallbackSystemBundle = "/etc/ssl/certs/ca-certificates.crt";

struct EasyHandleDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyHandleDeleter>;

struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

void InitialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A libcurl built with several TLS libraries takes OpenSSL when asked before its start.
    curl_global_sslset(CURLSSLBACKEND_OPENSSL, nullptr, nullptr);
    curl_global_init(CURL_GLOBAL_DEFAULT);
  });
}

std::string BodyTooLongText(size_t limit) {
  return "Ответ сервера длиннее " + std::to_string(limit) +
         " байт (предел задаёт переменная окружения HALCYRA_HTTP_MAX_BODY_MB)";
}

// Keeps the header block of the final response: an interim answer (100 Continue, a proxy's
// CONNECT reply) is replaced by the next status line, and trailers after the block are ignored.
class HeaderBlock {
 public:
  void Add(std::string_view line) {
    if (line.starts_with("HTTP/")) {
      text_.assign(line);
      complete_ = false;
      return;
    }
    if (complete_) return;
    text_ += line;
    if (line == "\r\n" || line == "\n") complete_ = true;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  bool complete_ = false;
};

// The receive time-out: the longest stretch without a byte moving either way once the connection
// stands (the connect time-out covers what comes before). libcurl's own speed check averages
// over its window and fires seconds late; its progress calls come at least once a second, so
// this fires within about a second of the setting.
class ReceiveWatch {
 public:
  ReceiveWatch(CURL* handle, bool secure, std::chrono::seconds limit)
      : handle_(handle), secure_(secure), limit_(limit) {}

  // False once the limit has passed without a byte.
  bool Progress(curl_off_t received, curl_off_t sent) noexcept {
    const auto now = std::chrono::steady_clock::now();
    if (received != received_ || sent != sent_ || !Connected()) {
      received_ = received;
      sent_ = sent;
      last_ = now;
      return true;
    }
    if (now - last_ < limit_) return true;
    expired_ = true;
    return false;
  }
  bool expired() const { return expired_; }

 private:
  bool Connected() const noexcept {
    curl_off_t at = 0;
    curl_easy_getinfo(handle_, secure_ ? CURLINFO_APPCONNECT_TIME_T : CURLINFO_CONNECT_TIME_T, &at);
    return at > 0;
  }

  CURL* handle_;
  bool secure_;
  std::chrono::steady_clock::duration limit_;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
  curl_off_t received_ = -1;
  curl_off_t sent_ = -1;
  bool expired_ = false;
};

// What the callbacks collect of one answer, within its limits; the body goes on to the sink.
class Reception {
 public:
  Reception(CURL* handle, BodySink& sink, const TransportSettings& settings)
      : handle_(handle), sink_(sink), settings_(settings) {}

  size_t AddBody(const char* data, size_t size) {
    if (!begun_) Begin();
    if (size > settings_.max_body_bytes - std::min(body_bytes_, settings_.max_body_bytes)) {
      throw HttpError(BodyTooLongText(settings_.max_body_bytes));
    }
    body_bytes_ += size;
    received_ += size;
    sink_.Append(reinterpret_cast<const uint8_t*>(data), size);
    return size;
  }

  size_t AddHeaderLine(std::string_view line) {
    if (++header_lines_ > settings_.max_header_lines) {
      throw HttpError("В ответе сервера больше " + std::to_string(settings_.max_header_lines) + " строк заголовков");
    }
    received_ += line.size();
    headers_.Add(line);
    return line.size();
  }

  // An empty body never reaches AddBody: the sink learns of the answer here.
  void Finish() {
    if (!begun_) Begin(true);
  }

  const std::string& headers() const { return headers_.text(); }
  uint64_t received() const { return received_; }
  BodySink& sink() { return sink_; }
  CallbackFailure failure;

 private:
  // The first body bytes: the final headers are complete, so the length is known or never will be.
  // `empty`: the transfer is over without body bytes, so a declared length (of a HEAD answer)
  // is nothing to make room for.
  void Begin(bool empty = false) {
    begun_ = true;
    long status = 0;
    curl_off_t length = -1;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(handle_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (empty && length > 0) length = 0;
    sink_.Begin(static_cast<int32_t>(status), static_cast<int64_t>(length));
  }

  CURL* handle_;
  BodySink& sink_;
  const TransportSettings& settings_;
  HeaderBlock headers_;
  size_t header_lines_ = 0;
  size_t body_bytes_ = 0;
  uint64_t received_ = 0;
  bool begun_ = false;
};

// The waits of one exchange, judged at each of libcurl's progress calls: the receive time-out,
// then the overall deadline and the minimum speed; between them the sink's own progress.
class Pace {
 public:
  Pace(CURL* handle, bool secure, const TransportSettings& settings, Reception& reception)
      : watch_(handle, secure, settings.receive_timeout),
        clock_(settings, std::chrono::steady_clock::now()),
        reception_(reception) {}

  // False to end the transfer.
  bool Progress(curl_off_t received, curl_off_t sent) {
    if (!watch_.Progress(received, sent)) return false;
    verdict_ = clock_.Check(std::chrono::steady_clock::now(), reception_.received());
    if (verdict_ != TransferClock::Verdict::Going) return false;
    reception_.sink().Progress();
    return true;
  }

  bool expired() const { return watch_.expired() || verdict_ != TransferClock::Verdict::Going; }
  CallbackFailure& failure() { return reception_.failure; }
  // Our own text for a verdict of the clock; empty for the receive time-out.
  std::string ClockText() const {
    return verdict_ == TransferClock::Verdict::Going ? std::string() : clock_.FailureText(verdict_);
  }

 private:
  ReceiveWatch watch_;
  TransferClock clock_;
  Reception& reception_;
  TransferClock::Verdict verdict_ = TransferClock::Verdict::Going;
};

int OnProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
  auto* pace = static_cast<Pace*>(user);
  // The sink's progress may raise: the reason is kept like any callback's.
  const size_t going =
      GuardedCallback(pace->failure(), [&] { return pace->Progress(received, sent) ? size_t{1} : kCallbackAbort; });
  return going == kCallbackAbort ? 1 : 0;
}

size_t OnBodyBytes(char* data, size_t size, size_t count, void* user) {
  auto* reception = static_cast<Reception*>(user);
  return GuardedCallback(reception->failure, [&] { return reception->AddBody(data, size * count); });
}

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
  auto* reception = static_cast<Reception*>(user);
  return GuardedCallback(reception->failure,
                         [&] { return reception->AddHeaderLine(std::string_view(data, size * count)); });
}

// Hands the shared trust store to the connection's TLS context in place of one of its own.
CURLcode OnSslContext(CURL*, void* ssl_context, void* user) {
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_context), static_cast<X509_STORE*>(user));
  return CURLE_OK;
}

bool HasHeader(const std::vector<std::string>& lines, std::string_view name) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.size() > name.size() && line[name.size()] == ':' &&
           EqualsIgnoringAsciiCase(std::string_view(line).substr(0, name.size()), name);
  });
}

// The request's headers, and blanks that stop libcurl from adding headers of its own the request
// did not ask for.
HeaderList BuildHeaderList(const std::vector<std::string>& lines) {
  HeaderList list;
  auto append = [&](const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) throw std::bad_alloc();
    (void)list.release();
    list.reset(grown);
  };
  for (const std::string& line : lines) append(line);
  for (std::string_view name : {"Accept", "Content-Type", "Expect"}) {
    if (!HasHeader(lines, name)) append(std::string(name) + ":");
  }
  return list;
}

class CurlTransport : public HttpTransport {
 public:
  TransportOutcome Exchange(const TransportRequest& request, BodySink& sink) override;

 private:
  static void SetMethodAndBody(CURL* handle, const TransportRequest& request);
  static void SetLimits(CURL* handle, const TransportRequest& request, Pace& pace);
  // The shared store on the handle; the text of what stands in the way otherwise.
  static std::string SetTrustStore(CURL* handle, X509_STORE* store);
};

void CurlTransport::SetMethodAndBody(CURL* handle, const TransportRequest& request) {
  if (request.method == "HEAD") {
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    return;
  }
  curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  bool sends_body = (request.body != nullptr && !request.body->empty()) || request.method == "POST" ||
                    request.method == "PUT" || request.method == "PATCH";
  if (!sends_body) return;
  static const char kNoBytes[] = "";
  const char* bytes = (request.body != nullptr && !request.body->empty())
                          ? reinterpret_cast<const char*>(request.body->data())
                          : kNoBytes;
  curl_off_t size = request.body != nullptr ? static_cast<curl_off_t>(request.body->size()) : 0;
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, size);
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, bytes);
}

void CurlTransport::SetLimits(CURL* handle, const TransportRequest& request, Pace& pace) {
  const TransportSettings& settings = request.settings;
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout.count()));
  // Called while waiting too, not only when bytes arrive: the deadline and the sink's progress
  // need that.
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &pace);
  if (settings.receive_chunk > 0) {
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, static_cast<long>(settings.receive_chunk));
  }
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  // A declared length over the limit fails before any of the body is read.
  curl_easy_setopt(
      handle, CURLOPT_MAXFILESIZE_LARGE,
      static_cast<curl_off_t>(std::min<size_t>(settings.max_body_bytes, std::numeric_limits<curl_off_t>::max())));
}

std::string CurlTransport::SetTrustStore(CURL* handle, X509_STORE* store) {
  if (std::string problem = TlsBackendProblem(CurrentTlsBackend()); !problem.empty()) return problem;
  // Nothing for libcurl to parse per connection: the shared store replaces it.
  curl_easy_setopt(handle, CURLOPT_CAINFO, static_cast<char*>(nullptr));
  curl_easy_setopt(handle, CURLOPT_CAPATH, static_cast<char*>(nullptr));
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, OnSslContext) != CURLE_OK ||
      curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, store) != CURLE_OK) {
    return TlsBackendProblem({});
  }
  // The next connection to the same host resumes this one's session (verified against the same
  // store); without a share it only costs the full handshake.
  if (CURLSH* sessions = TlsSessionShare(store)) curl_easy_setopt(handle, CURLOPT_SHARE, sessions);
  return {};
}

TransportOutcome CurlTransport::Exchange(const TransportRequest& request, BodySink& sink) {
  InitialiseCurlOnce();
  TransportOutcome outcome;
  const TransportSettings& settings = request.settings;
  SharedX509Store trust_store;
  if (request.secure) {
    try {
      trust_store =
          SharedTrustStore(settings.system_ca_bundle.empty() ? DefaultSystemCaBundle() : settings.system_ca_bundle,
                           settings.extra_ca_bundle);
    } catch (const HttpError& e) {
      outcome.error_code = CURLE_SSL_CACERT_BADFILE;
      outcome.error_message = e.what();
      return outcome;
    }
  }
  EasyHandle handle(curl_easy_init());
  if (!handle) {
    outcome.error_code = CURLE_FAILED_INIT;
    return outcome;
  }
  CURL* curl = handle.get();
  if (request.secure) {
    if (std::string problem = SetTrustStore(curl, trust_store.get()); !problem.empty()) {
      outcome.error_code = CURLE_NOT_BUILT_IN;
      outcome.error_message = std::move(problem);
      return outcome;
    }
  }
  std::string url = std::string(request.secure ? "https://" : "http://") + request.host + ":" +
                    std::to_string(request.port) + request.object;
  HeaderList headers = BuildHeaderList(request.header_lines);
  Reception reception(curl, sink, settings);

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBodyBytes);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reception);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeaderLine);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reception);
  if (!request.proxy_user.empty()) {
    curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, request.proxy_user.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, request.proxy_password.c_str());
  }
  SetMethodAndBody(curl, request);
  Pace pace(curl, request.secure, settings, reception);
  SetLimits(curl, request, pace);

  CURLcode rc = curl_easy_perform(curl);
  if (rc == CURLE_ABORTED_BY_CALLBACK && pace.expired()) rc = CURLE_OPERATION_TIMEDOUT;
  if (rc == CURLE_OK) {
    const size_t finished = GuardedCallback(reception.failure, [&] {
      reception.Finish();
      return size_t{1};
    });
    if (finished == kCallbackAbort) rc = CURLE_WRITE_ERROR;
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  outcome.status_code = static_cast<int32_t>(status);
  outcome.raw_headers = reception.headers();
  outcome.callback_failure = reception.failure.exception;
  if (rc != CURLE_OK) {
    outcome.error_code = rc;
    if (!reception.failure.text.empty()) {
      outcome.error_message = reception.failure.text;
    } else if (rc == CURLE_FILESIZE_EXCEEDED) {
      outcome.error_message = BodyTooLongText(settings.max_body_bytes);
    } else if (std::string text = pace.ClockText(); !text.empty()) {
      outcome.error_message = std::move(text);
    } else {
      long verify_result = 0;
      curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verify_result);
      outcome.error_message = CurlFailureText(rc, verify_result);
    }
  }
  return outcome;
}

}  // namespace

std::unique_ptr<HttpTransport> NewPlatformTransport() { return std::make_unique<CurlTransport>(); }

void ReleaseTransportCaches() { ReleaseTlsSessionShares(); }

std::string TransportErrorMessage(int code) { return CurlFailureText(code); }

std::string CurrentTlsBackend() {
  InitialiseCurlOnce();
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  return info != nullptr && info->ssl_version != nullptr ? info->ssl_version : "";
}

std::string TlsBackendProblem(std::string_view backend) {
  // The store is an object of the OpenSSL this module is linked with: libcurl must use the same.
  const std::string expected = "OpenSSL/" + std::to_string(OPENSSL_VERSION_MAJOR) + ".";
  if (backend.starts_with(expected)) return {};
  std::string text = backend.empty() ? std::string("Библиотека HTTP (libcurl) собрана без TLS")
                                     : "Библиотека HTTP (libcurl) работает с TLS-библиотекой " + std::string(backend);
  return text + ", а драйверу для HTTPS нужен OpenSSL " + std::to_string(OPENSSL_VERSION_MAJOR);
}

std::string DefaultSystemCaBundle() {
  static const std::string path = [] {
    InitialiseCurlOnce();
    std::string found = kFallbackSystemBundle;
#if LIBCURL_VERSION_NUM >= 0x075400  // CURLINFO_CAINFO came with 7.84
    EasyHandle handle(curl_easy_init());
    char* built_in = nullptr;
    if (handle && curl_easy_getinfo(handle.get(), CURLINFO_CAINFO, &built_in) == CURLE_OK && built_in != nullptr &&
        *built_in != '\0') {
      found = built_in;
    }
#endif
    return found;
  }();
  return path;
}

}  // namespace halcyra
