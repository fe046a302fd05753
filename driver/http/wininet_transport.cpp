// The exchange on WinINet: one root, connection and request handle per exchange, closed in the
// reverse order; the system's proxy configuration and its certificate validation (never
// switched off); bounded connect and receive waits; an overall deadline and a minimum speed,
// judged after each read (a read itself is bounded by the receive wait); a bounded answer.
//
// Trust: WinINet validates the server's chain against the system's store of trusted roots and
// takes no store of the caller's. HALCYRA_CA_BUNDLE therefore adds nothing here: its
// certificates belong in the trusted roots of the user or the machine. An exchange that fails
// for an untrusted certificate while the variable is set says so in its text, rather than
// trusting a certificate only after the request has already gone out to the server.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string_view>

#include "driver/http/http_transport.h"
#include "driver/http/transfer_clock.h"
#include "driver/http/text_lines.h"
#include "driver/support/secure_wipe.h"
#include "driver/support/wide_text.h"

namespace halcyra {
namespace {

constexpr DWORD kReadChunk = 4097;
constexpr DWORD_PTR kContext = 1;
// Codes of our own limits, taken from the platform's list so the texts beside them stay apt.
constexpr int kBodyTooLongCode = ERROR_FILE_TOO_LARGE;
constexpr int kTooManyHeadersCode = ERROR_HTTP_INVALID_SERVER_RESPONSE;
constexpr int kSinkFailureCode = ERROR_INTERNET_INTERNAL_ERROR;

struct InternetHandleCloser {
  void operator()(void* handle) const { InternetCloseHandle(static_cast<HINTERNET>(handle)); }
};
using InternetHandle = std::unique_ptr<void, InternetHandleCloser>;

void WipeWide(std::wstring& text) {
  SecureWipe(text.data(), text.size() * sizeof(wchar_t));
  text.clear();
}

std::string BodyTooLongText(size_t limit) {
  return "Ответ сервера длиннее " + std::to_string(limit) +
         " байт (предел задаёт переменная окружения HALCYRA_HTTP_MAX_BODY_MB)";
}

bool IsCertificateError(DWORD code) {
  switch (code) {
    case ERROR_INTERNET_INVALID_CA:
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
    case ERROR_INTERNET_SEC_CERT_ERRORS:
    case ERROR_INTERNET_SEC_CERT_NO_REV:
    case ERROR_INTERNET_SEC_CERT_REV_FAILED:
    case ERROR_INTERNET_SEC_CERT_REVOKED:
    case ERROR_INTERNET_SEC_INVALID_CERT: return true;
    default: return false;
  }
}

DWORD Milliseconds(std::chrono::milliseconds span) {
  return static_cast<DWORD>(
      std::clamp<std::chrono::milliseconds::rep>(span.count(), 1, std::numeric_limits<DWORD>::max() - 1));
}

// The waits on each handle: WinINet takes them per handle, and the receive wait is per read, so
// it counts from the last byte received, as the Linux exchange counts it.
void SetTimeouts(HINTERNET handle, const TransportSettings& settings) {
  DWORD connect = Milliseconds(settings.connect_timeout);
  DWORD receive = Milliseconds(settings.receive_timeout);
  InternetSetOptionW(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
  InternetSetOptionW(handle, INTERNET_OPTION_SEND_TIMEOUT, &receive, sizeof receive);
  InternetSetOptionW(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof receive);
  InternetSetOptionW(handle, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &receive, sizeof receive);
}

// One exchange's state: the failure, once there is one, ends it.
class WinInetExchange {
 public:
  WinInetExchange(const TransportRequest& request, BodySink& sink)
      : request_(request),
        settings_(request.settings),
        sink_(sink),
        clock_(settings_, std::chrono::steady_clock::now()) {}

  TransportOutcome Run();

 private:
  bool Fail(DWORD code, std::string text = {});
  bool Connect();
  bool SetProxyCredentials();
  bool OpenRequest();
  bool Send();
  bool QueryStatusAndHeaders();
  bool ReadBody();
  // The sink's call; an exception from it ends the exchange and is kept.
  template <typename Call>
  bool ToSink(Call call);
  // False, with the text, once the deadline or the minimum speed is missed.
  bool OnTime(uint64_t received);

  const TransportRequest& request_;
  const TransportSettings& settings_;
  BodySink& sink_;
  TransferClock clock_;
  TransportOutcome outcome_;
  InternetHandle root_;
  InternetHandle connection_;
  InternetHandle request_handle_;
};

bool WinInetExchange::Fail(DWORD code, std::string text) {
  outcome_.error_code = static_cast<int>(code);
  if (text.empty()) text = TransportErrorMessage(static_cast<int>(code));
  if (IsCertificateError(code) && !settings_.extra_ca_bundle.empty()) {
    if (!text.empty()) text += ". ";
    text +=
        "Файл сертификатов из переменной окружения HALCYRA_CA_BUNDLE в этой сборке не "
        "используется: добавьте сертификат в доверенные корневые сертификаты системы";
  }
  outcome_.error_message = std::move(text);
  return false;
}

bool WinInetExchange::Connect() {
  root_.reset(InternetOpenW(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!root_) return Fail(GetLastError());
  SetTimeouts(root_.get(), settings_);
  if (request_.port > 0xFFFF) return Fail(ERROR_INTERNET_INVALID_URL);
  std::wstring host = WideFromUtf8(request_.host);
  connection_.reset(InternetConnectW(root_.get(), host.c_str(), static_cast<INTERNET_PORT>(request_.port), nullptr,
                                     nullptr, INTERNET_SERVICE_HTTP, 0, kContext));
  if (!connection_) return Fail(GetLastError());
  SetTimeouts(connection_.get(), settings_);
  return true;
}

bool WinInetExchange::SetProxyCredentials() {
  if (request_.proxy_user.empty()) return true;
  std::wstring user = WideFromUtf8(request_.proxy_user);
  std::wstring password = WideFromUtf8(request_.proxy_password);
  bool ok = InternetSetOptionW(connection_.get(), INTERNET_OPTION_PROXY_USERNAME, user.data(),
                               static_cast<DWORD>(user.size() + 1)) &&
            InternetSetOptionW(connection_.get(), INTERNET_OPTION_PROXY_PASSWORD, password.data(),
                               static_cast<DWORD>(password.size() + 1));
  DWORD code = ok ? 0 : GetLastError();
  WipeWide(password);
  return ok || Fail(code);
}

bool WinInetExchange::OpenRequest() {
  // As the Linux exchange: no redirect followed, no cookie jar, no cache in between.
  DWORD flags = INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_CACHE_WRITE |
                INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_UI;
  flags |= request_.secure ? INTERNET_FLAG_SECURE | INTERNET_FLAG_KEEP_CONNECTION : INTERNET_FLAG_TRANSFER_BINARY;
  std::wstring method = WideFromUtf8(request_.method);
  std::wstring object = WideFromUtf8(request_.object);
  request_handle_.reset(
      HttpOpenRequestW(connection_.get(), method.c_str(), object.c_str(), nullptr, nullptr, nullptr, flags, kContext));
  if (!request_handle_) return Fail(GetLastError());
  SetTimeouts(request_handle_.get(), settings_);
  if (request_.header_lines.empty()) return true;
  std::string joined;
  for (const std::string& line : request_.header_lines) joined += line + "\r\n";
  std::wstring headers = WideFromUtf8(joined);
  WipeString(joined);
  bool ok = HttpAddRequestHeadersW(request_handle_.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                                   HTTP_ADDREQ_FLAG_ADD);
  DWORD code = ok ? 0 : GetLastError();
  WipeWide(headers);
  return ok || Fail(code);
}

bool WinInetExchange::Send() {
  const ByteStream* body = request_.body;
  size_t size = body != nullptr ? body->size() : 0;
  if (size > std::numeric_limits<DWORD>::max()) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  void* bytes = size > 0 ? const_cast<uint8_t*>(body->data()) : nullptr;
  if (!HttpSendRequestW(request_handle_.get(), nullptr, 0, bytes, static_cast<DWORD>(size))) {
    return Fail(GetLastError());
  }
  return true;
}

bool WinInetExchange::QueryStatusAndHeaders() {
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!HttpQueryInfoW(request_handle_.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                      nullptr)) {
    return Fail(GetLastError());
  }
  outcome_.status_code = static_cast<int32_t>(status);
  size = 0;
  if (!HttpQueryInfoW(request_handle_.get(), HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr)) {
    DWORD code = GetLastError();
    if (code != ERROR_INSUFFICIENT_BUFFER) return Fail(code);
    std::wstring block(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(block.size() * sizeof(wchar_t));
    if (!HttpQueryInfoW(request_handle_.get(), HTTP_QUERY_RAW_HEADERS_CRLF, block.data(), &size, nullptr)) {
      return Fail(GetLastError());
    }
    block.resize(std::min(block.size(), size_t{size / sizeof(wchar_t)}));
    outcome_.raw_headers = Utf8FromWide(block);
  }
  // The block of the final response ends with its empty line, as the Linux exchange hands it on.
  if (!outcome_.raw_headers.empty() && !outcome_.raw_headers.ends_with("\r\n\r\n")) {
    outcome_.raw_headers += outcome_.raw_headers.ends_with("\r\n") ? "\r\n" : "\r\n\r\n";
  }
  size_t lines = static_cast<size_t>(std::count(outcome_.raw_headers.begin(), outcome_.raw_headers.end(), '\n'));
  // The status line and the closing empty line are not header lines.
  if (lines > settings_.max_header_lines + 2) {
    return Fail(kTooManyHeadersCode,
                "В ответе сервера больше " + std::to_string(settings_.max_header_lines) + " строк заголовков");
  }
  return true;
}

template <typename Call>
bool WinInetExchange::ToSink(Call call) {
  try {
    call();
    return true;
  } catch (...) {
    outcome_.callback_failure = std::current_exception();
  }
  try {
    std::rethrow_exception(outcome_.callback_failure);
  } catch (const std::exception& e) {
    return Fail(kSinkFailureCode, e.what());
  } catch (...) {
    return Fail(kSinkFailureCode, "Непредвиденная ошибка при приёме ответа сервера");
  }
}

bool WinInetExchange::OnTime(uint64_t received) {
  TransferClock::Verdict verdict = clock_.Check(std::chrono::steady_clock::now(), received);
  if (verdict == TransferClock::Verdict::Going) return true;
  return Fail(ERROR_INTERNET_TIMEOUT, clock_.FailureText(verdict));
}

bool WinInetExchange::ReadBody() {
  // A declared length over the limit fails before any of the body is read.
  wchar_t length_text[32] = {};
  DWORD size = sizeof length_text;
  long long declared = -1;
  if (HttpQueryInfoW(request_handle_.get(), HTTP_QUERY_CONTENT_LENGTH, length_text, &size, nullptr)) {
    wchar_t* end = nullptr;
    unsigned long long value = wcstoull(length_text, &end, 10);
    if (end != length_text && value > settings_.max_body_bytes) {
      return Fail(kBodyTooLongCode, BodyTooLongText(settings_.max_body_bytes));
    }
    if (end != length_text) declared = static_cast<long long>(value);
  }
  // A HEAD answer declares the length of a body it does not carry.
  const bool head = request_.method == "HEAD";
  if (!ToSink([&] { sink_.Begin(outcome_.status_code, head && declared > 0 ? 0 : declared); })) return false;
  const DWORD chunk_size = settings_.receive_chunk > 0
                               ? static_cast<DWORD>(std::min<size_t>(settings_.receive_chunk, kReadChunk))
                               : kReadChunk;
  uint8_t chunk[kReadChunk];
  const uint64_t header_bytes = outcome_.raw_headers.size();
  uint64_t body_bytes = 0;
  while (true) {
    if (!OnTime(header_bytes + body_bytes)) return false;
    DWORD read = 0;
    // A failed read (a receive time-out, a broken connection) fails the exchange: the body is
    // not whole.
    if (!InternetReadFile(request_handle_.get(), chunk, chunk_size, &read)) return Fail(GetLastError());
    if (read == 0) break;
    if (read > settings_.max_body_bytes - std::min<uint64_t>(body_bytes, settings_.max_body_bytes)) {
      return Fail(kBodyTooLongCode, BodyTooLongText(settings_.max_body_bytes));
    }
    body_bytes += read;
    if (!ToSink([&] {
          sink_.Append(chunk, read);
          sink_.Progress();
        })) {
      return false;
    }
  }
  // A connection closed before the announced length is a broken transfer, not a body.
  if (declared >= 0 && !head && body_bytes != static_cast<uint64_t>(declared)) {
    return Fail(ERROR_INTERNET_CONNECTION_ABORTED);
  }
  return true;
}

TransportOutcome WinInetExchange::Run() {
  if (Connect() && SetProxyCredentials() && OpenRequest() && Send() && QueryStatusAndHeaders()) {
    ReadBody();
  }
  // Closed in the reverse order of opening.
  request_handle_.reset();
  connection_.reset();
  root_.reset();
  return std::move(outcome_);
}

class WinInetTransport : public HttpTransport {
 public:
  TransportOutcome Exchange(const TransportRequest& request, BodySink& sink) override {
    return WinInetExchange(request, sink).Run();
  }
};

}  // namespace

std::unique_ptr<HttpTransport> NewPlatformTransport() { return std::make_unique<WinInetTransport>(); }

// WinINet keeps its sessions itself.
void ReleaseTransportCaches() {}

std::string TransportErrorMessage(int code) {
  if (code <= 0) return {};
  wchar_t* text = nullptr;
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_HMODULE |
                FORMAT_MESSAGE_FROM_SYSTEM;
  DWORD length = FormatMessageW(flags, GetModuleHandleW(L"wininet.dll"), static_cast<DWORD>(code), 0,
                                reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length > 0 && text != nullptr ? Utf8FromWide({text, length}) : std::string();
  if (text != nullptr) LocalFree(text);
  return message;
}

}  // namespace halcyra
