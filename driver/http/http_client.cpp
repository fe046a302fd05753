#include "driver/http/http_client.h"

#include <cstring>
#include <filesystem>

#include "driver/http/content_type.h"
#include "driver/http/basic_authorization.h"
#include "driver/http/http_error.h"
#include "driver/http/http_status_text.h"
#include "driver/support/secure_wipe.h"
#include "driver/http/text_lines.h"
#include "driver/support/module_info.h"
#include "driver/support/path_error_text.h"
#include "driver/support/path_text.h"
#include "driver/support/replace_file.h"

namespace halcyra {
namespace {

constexpr uint32_t kSecurePort = 443;
constexpr uint32_t kPlainPort = 80;
constexpr const char* kRequestDump = "request.txt";
constexpr const char* kResponseDump = "response.txt";
constexpr std::string_view kAuthorization = "Authorization";

std::string TrimMessageEnd(std::string message) {
  while (!message.empty() && (static_cast<unsigned char>(message.back()) <= ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

std::vector<std::string> SplitHeaderLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::string_view line : SplitLines(text)) {
    if (line.find(':') != std::string_view::npos) lines.emplace_back(line);
  }
  return lines;
}

}  // namespace

THttpClient::THttpClient() : THttpClient(NewPlatformTransport()) {}

THttpClient::THttpClient(std::unique_ptr<HttpTransport> transport)
    : FTransportSettings(TransportSettings::FromEnvironment()), FTransport(std::move(transport)) {}

THttpClient::~THttpClient() = default;

void THttpClient::Clear() {
  THttpRequest::Clear();
  FHttpResponse.Clear();
}

void THttpClient::SetUser(std::string user) { FUser = std::move(user); }

void THttpClient::SetPassword(std::string password) {
  FPassword.Assign(password);
  WipeString(password);
}

void THttpClient::SetProxyUser(std::string user) { FProxyUser = std::move(user); }

void THttpClient::SetProxyPassword(std::string password) {
  FProxyPassword.Assign(password);
  WipeString(password);
}

void THttpClient::SendRequest(const std::string& ASource, std::string& AResponseContent, bool blnSSL) {
  AResponseContent.clear();
  StreamBody().clear();
  SetStringBody(ASource);
  SendRequest(AResponseContent, blnSSL);
}

void THttpClient::SendRequest(std::string& AResponseContent, bool blnSSL) {
  AResponseContent.clear();
  try {
    SendRequest(blnSSL);
  } catch (...) {
    // An answer with an error status throws as well, and the caller still gets its text.
    AResponseContent = FHttpResponse.StringBody();
    throw;
  }
  AResponseContent = FHttpResponse.StringBody();
}

void THttpClient::SendRequest(bool blnSSL) {
  // A stream filled beforehand goes out as it is; an empty one is encoded from the model.
  if (StreamBody().empty()) TextToStream(ToString(false, true), StreamBody());
  try {
    SendRequest(StreamBody(), FHttpResponse.StreamBody(), blnSSL);
  } catch (...) {
    StreamBody().clear();
    throw;
  }
  StreamBody().clear();
}

void THttpClient::SendRequest(const ByteStream& ASource, ByteStream& AResponseContent, bool blnSSL) {
  PrepareHeaders();
  AResponseContent.clear();
  FHttpResponse.SetStatusCode(-1);
  FHttpResponse.SetStatusMessage({});
  std::exception_ptr failure;
  try {
    Exchange(ASource, AResponseContent, blnSSL);
  } catch (...) {
    failure = std::current_exception();
  }
  // The body is decoded and the dumps written after a failure too; a failure here replaces the
  // exchange's own.
  try {
    DecodeResponseBody(AResponseContent);
    WriteExchangeDumps();
  } catch (...) {
    WipeHeader(kAuthorization);
    throw;
  }
  WipeHeader(kAuthorization);
  if (failure) std::rethrow_exception(failure);
}

void THttpClient::Exchange(const ByteStream& source, ByteStream& response_content, bool secure) {
  TransportRequest request;
  FillTransportRequest(request, secure);
  request.body = &source;
  TransportOutcome outcome = FTransport->Exchange(request, response_content);
  if (outcome.status_code > 0) FHttpResponse.SetStatusCode(outcome.status_code);
  if (outcome.error_code != 0) {
    throw HttpError(InternetErrorText(outcome.error_code, outcome.error_message));
  }
  FHttpResponse.FromString(outcome.raw_headers);
  if (!FHttpResponse.StatusOK()) throw HttpError(HttpStatusFailureText(FHttpResponse.StatusCode()));
}

void THttpClient::FillTransportRequest(TransportRequest& request, bool secure) {
  request.secure = secure;
  request.host = Host();
  request.port = Port() != 0 ? Port() : (secure ? kSecurePort : kPlainPort);
  request.object = PATH() + Document() + ParamsText();
  request.method = MethodName(HTTPMethod());
  SetHeader("Host", HostWithPort());
  if (!FUser.empty()) {
    std::string authorization = BasicAuthorization(FUser, FPassword.view());
    SetHeader(kAuthorization, authorization);
    WipeString(authorization);
  }
  std::string headers = HeadersText();
  request.header_lines = SplitHeaderLines(headers);
  WipeString(headers);
  if (!FProxyUser.empty()) {
    request.proxy_user = FProxyUser;
    request.proxy_password = FProxyPassword.view();
  }
  request.settings = FTransportSettings;
}

void THttpClient::DecodeResponseBody(const ByteStream& response_content) {
  if (BinaryResponseContent() || IsBinaryContentType(FHttpResponse.ContentType())) {
    // Only the text form is emptied; the bytes stay in the caller's stream.
    FHttpResponse.SetStringBody({});
    return;
  }
  FHttpResponse.SetStringBody(StreamToText(response_content));
  FHttpResponse.ParseBody();
}

void THttpClient::TextToStream(const std::string& text, ByteStream& stream) const {
  stream = EncodeText(text, FEncoding);
}

std::string THttpClient::StreamToText(const ByteStream& stream) const { return DecodeText(stream, FEncoding); }

void THttpClient::WriteExchangeDumps() {
  if (!FLogEnabled) return;
  std::string folder = DumpFolder();
  // The Authorization header is still in the model here, as it is wiped only after the dumps, so
  // the text form has to mask it.
  WriteDump(folder + kRequestDump, TextForm(false, false, SecretHeaders::Masked));
  WriteDump(folder + kResponseDump, FHttpResponse.ToString());
}

std::string THttpClient::DumpFolder() const {
  // Without a log directory the dumps go next to the module. Either way the result ends in a
  // slash, since file names are appended directly: "/var/log" becomes "/var/log/".
  if (FLogDirectory.empty()) return Utf8FromPath(PathFromUtf8(ModulePath()).parent_path()) + "/";
  return FLogDirectory.ends_with('/') ? FLogDirectory : FLogDirectory + "/";
}

void THttpClient::WriteDump(const std::string& path, const std::string& text) const {
  // The folder may be open to every user: a file or link planted at the name is replaced, never
  // written through.
  ByteStream bytes = EncodeText(text, FEncoding);
  ReplaceFileResult result =
      ReplaceFileContents(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (result) return;
  const char* action =
      result.failed == ReplaceFileResult::Step::Create ? "Не удалось создать файл" : "Не удалось записать файл";
  throw HttpError(PathErrorText(action, path, result.error));
}

std::string THttpClient::InternetErrorText(int code) { return InternetErrorText(code, TransportErrorMessage(code)); }

std::string THttpClient::InternetErrorText(int code, const std::string& message) {
  // For example, "Timeout was reached." with code 28 becomes "Timeout was reached (код
  // ошибки=28)".
  return TrimMessageEnd(message) + " (код ошибки=" + std::to_string(code) + ")";
}

}  // namespace halcyra
