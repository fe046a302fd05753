// The exchange on libcurl: one easy handle per exchange, HTTP/1.1, certificate validation on, the
// proxy variables of the environment honoured, bounded connect and receive waits.
#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string_view>

#include "driver/http/http_transport.h"
#include "driver/http/text_lines.h"

namespace halcyra {
namespace {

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
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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

size_t OnBodyBytes(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<ByteStream*>(user);
  body->insert(body->end(), data, data + size * count);
  return size * count;
}

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
  static_cast<HeaderBlock*>(user)->Add(std::string_view(data, size * count));
  return size * count;
}

// Adds the extra CA bundle to the certificates the connection already trusts.
CURLcode OnSslContext(CURL*, void* ssl_context, void* user) {
  const auto* bundle = static_cast<const std::string*>(user);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_context));
  return X509_STORE_load_file(store, bundle->c_str()) == 1 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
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
  TransportOutcome Exchange(const TransportRequest& request, ByteStream& response_body) override;

 private:
  static void SetMethodAndBody(CURL* handle, const TransportRequest& request);
  static void SetLimits(CURL* handle, const TransportRequest& request);
};

void CurlTransport::SetMethodAndBody(CURL* handle, const TransportRequest& request) {
  if (request.method == "HEAD") {
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    return;
  }
  curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  bool sends_body = (request.body != nullptr && !request.body->empty()) ||
                    request.method == "POST" || request.method == "PUT" ||
                    request.method == "PATCH";
  if (!sends_body) return;
  static const char kNoBytes[] = "";
  const char* bytes = (request.body != nullptr && !request.body->empty())
                          ? reinterpret_cast<const char*>(request.body->data())
                          : kNoBytes;
  curl_off_t size = request.body != nullptr ? static_cast<curl_off_t>(request.body->size()) : 0;
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, size);
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, bytes);
}

void CurlTransport::SetLimits(CURL* handle, const TransportRequest& request) {
  const TransportSettings& settings = request.settings;
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(settings.connect_timeout.count()));
  // Below one byte per second for the whole receive time-out counts as no data.
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME,
                   static_cast<long>(settings.receive_timeout.count()));
  if (request.secure && !settings.extra_ca_bundle.empty()) {
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, OnSslContext);
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, &settings.extra_ca_bundle);
  }
}

TransportOutcome CurlTransport::Exchange(const TransportRequest& request,
                                         ByteStream& response_body) {
  InitialiseCurlOnce();
  TransportOutcome outcome;
  EasyHandle handle(curl_easy_init());
  if (!handle) {
    outcome.error_code = CURLE_FAILED_INIT;
    return outcome;
  }
  CURL* curl = handle.get();
  std::string url = std::string(request.secure ? "https://" : "http://") + request.host + ":" +
                    std::to_string(request.port) + request.object;
  HeaderList headers = BuildHeaderList(request.header_lines);
  HeaderBlock header_block;
  char error_text[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBodyBytes);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response_body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeaderLine);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &header_block);
  if (!request.proxy_user.empty()) {
    curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, request.proxy_user.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, request.proxy_password.c_str());
  }
  SetMethodAndBody(curl, request);
  SetLimits(curl, request);

  CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  outcome.status_code = static_cast<int32_t>(status);
  outcome.raw_headers = header_block.text();
  if (rc != CURLE_OK) {
    outcome.error_code = rc;
    outcome.error_message = error_text[0] != '\0' ? error_text : TransportErrorMessage(rc);
  }
  return outcome;
}

}  // namespace

std::unique_ptr<HttpTransport> NewPlatformTransport() { return std::make_unique<CurlTransport>(); }

std::string TransportErrorMessage(int code) {
  if (code <= CURLE_OK || code >= CURL_LAST) return {};
  std::string_view text = curl_easy_strerror(static_cast<CURLcode>(code));
  return text == "Unknown error" ? std::string() : std::string(text);
}

}  // namespace halcyra
