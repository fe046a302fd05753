#include "driver/http/http_request.h"

#include <charconv>

#include "driver/http/content_type.h"
#include "driver/http/query_encoding.h"
#include "driver/http/text_lines.h"

namespace halcyra {
namespace {

constexpr std::string_view kAuthorization = "Authorization";
constexpr std::string_view kSecretMask = "********";

// Keeps the scheme word ("Basic") and hides the credentials.
std::string MaskedCredentials(std::string_view value) {
  // "Basic abc" becomes "Basic ********"; without a blank the scheme cannot be told from the
  // secret, so the whole value is masked.
  size_t blank = value.find(' ');
  if (blank == std::string_view::npos) return std::string(kSecretMask);
  return std::string(value.substr(0, blank + 1)) + std::string(kSecretMask);
}

}  // namespace

THttpRequest::THttpRequest() { THttpRequest::Clear(); }

void THttpRequest::Clear() {
  FHTTPMethod = THTTPMethod::GET;
  FJsonBody.reset();
  FBoundary = NewBoundary();
  FIncludedRequests.clear();
  FHeaders.Clear();
  FParams.Clear();
  FStringBody.clear();
  FStreamBody.clear();
}

// With neither a batch nor a JSON body, a Content-Type set by the caller stays as it is.
void THttpRequest::PrepareHeaders() {
  SetHeader("Host", HostWithPort());
  if (!FIncludedRequests.empty()) {
    SetHeader("Content-Type", "multipart/mixed; boundary=\"" + FBoundary + "\"");
  } else if (FJsonBody) {
    SetHeader("Content-Type", "application/json; charset=utf-8");
  }
}

// aRequest must not be null. Host and port are copied once, here, so a later SetHost on this
// request does not reach the subrequest. The returned reference survives further additions, as the
// vector moves only the pointers, but Clear destroys the subrequest.
THttpRequest& THttpRequest::AddRequest(std::unique_ptr<THttpRequest> aRequest) {
  if (aRequest->Host().empty()) aRequest->SetHost(Host());
  if (aRequest->Port() == 0) aRequest->SetPort(Port());
  FIncludedRequests.push_back(std::move(aRequest));
  return *FIncludedRequests.back();
}

THttpRequest& THttpRequest::AddRequest() { return AddRequest(std::make_unique<THttpRequest>()); }

THttpRequest& THttpRequest::AddRequest(std::string_view APath, THTTPMethod AMetod) {
  THttpRequest& request = AddRequest();
  request.SetPATH(std::string(APath));
  request.SetHTTPMethod(AMetod);
  return request;
}

uint32_t THttpRequest::Port() const {
  const std::string& text = FIdURI.port;
  uint32_t port = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  // The whole text must be a number that fits: "8080" gives 8080, while "80a" and an overflowing
  // value give 0.
  return (ec == std::errc() && end == text.data() + text.size()) ? port : 0;
}

void THttpRequest::SetPort(uint32_t port) { FIdURI.port = port == 0 ? std::string() : std::to_string(port); }

std::string THttpRequest::URI() const { return FIdURI.Build({}); }

std::string THttpRequest::ParamsText() const {
  std::string text;
  for (const auto& [name, value] : FParams) {
    text += text.empty() ? "?" : "&";
    text += EncodeQueryPair(name + "=" + value);
  }
  return text;
}

std::string THttpRequest::HostWithPort() const {
  return FIdURI.port.empty() ? FIdURI.host : FIdURI.host + ":" + FIdURI.port;
}

std::string THttpRequest::ToString(bool Included, bool OnlyBody) {
  return TextForm(Included, OnlyBody, SecretHeaders::Shown);
}

std::string THttpRequest::TextForm(bool included, bool only_body, SecretHeaders secrets) {
  std::string text;
  if (!only_body) {
    PrepareHeaders();
    text += RequestLine(included);
    text += HeadersTextFor(secrets);
    text += kCrLf;
  }
  // Only the first body present is written: text before JSON before batch.
  if (!FStringBody.empty()) {
    text += FStringBody;
  } else if (FJsonBody) {
    text += CompactJsonText(*FJsonBody);
  } else if (!FIncludedRequests.empty()) {
    text += BatchText(secrets);
  }
  // Within a batch this line end puts the next delimiter on a line of its own, even when the body
  // lacks one.
  text += kCrLf;
  return text;
}

std::string THttpRequest::RequestLine(bool included) const {
  std::string target =
      included ? FIdURI.path + FIdURI.document : FIdURI.Build({.user_info = false, .query = false, .fragment = false});
  return std::string(MethodName(FHTTPMethod)) + " " + target + ParamsText() + " HTTP/1.1" + std::string(kCrLf);
}

std::string THttpRequest::HeadersTextFor(SecretHeaders secrets) const {
  if (secrets == SecretHeaders::Shown) return HeadersText();
  std::string text;
  for (const auto& [name, value] : FHeaders) {
    bool secret = EqualsIgnoringAsciiCase(name, kAuthorization);
    text += name + ": " + (secret ? MaskedCredentials(value) : value) + std::string(kCrLf);
  }
  return text;
}

std::string THttpRequest::BatchText(SecretHeaders secrets) {
  std::string text;
  for (const auto& request : FIncludedRequests) {
    text += "--" + FBoundary + std::string(kCrLf);
    text += "Content-Type: " + std::string(kHttpRequestPart) + std::string(kCrLf) + std::string(kCrLf);
    text += request->TextForm(true, false, secrets);
  }
  text += std::string(kCrLf) + "--" + FBoundary + "--";
  return text;
}

std::string CompactJsonText(const nlohmann::json& value, int indent) {
  // With the library's default handler, invalid UTF-8 would throw here instead of being replaced.
  return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace halcyra
