#pragma once
// One HTTP request: verb, URI parts, query parameters, headers and a body that is text, JSON or
// a multipart batch of further requests, with its text form. Does no input or output.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/http/byte_stream.h"
#include "driver/http/http_method.h"
#include "driver/http/http_uri.h"
#include "driver/http/name_value_list.h"

namespace halcyra {

class THttpRequest {
 public:
  // Calls this class's Clear. A derived class whose Clear sets more state calls its own Clear at
  // the end of its constructor.
  THttpRequest();
  virtual ~THttpRequest() = default;
  THttpRequest(const THttpRequest&) = delete;
  THttpRequest& operator=(const THttpRequest&) = delete;

  // Sets the headers that follow from the content. Derived classes extend it.
  virtual void PrepareHeaders();
  // Readies the request for reuse: verb GET, a new boundary, no JSON body, batch, headers,
  // parameters, text body or bytes. The URI parts and BinaryResponseContent stay.
  virtual void Clear();
  // Adds a new plain request for APath and AMetod to the batch and returns it.
  virtual THttpRequest& AddRequest(std::string_view APath, THTTPMethod AMetod);
  THttpRequest& AddRequest();
  // The batch takes aRequest over; an empty host or a zero port is taken from this request.
  THttpRequest& AddRequest(std::unique_ptr<THttpRequest> aRequest);

  std::string GetHeader(std::string_view Name) const { return FHeaders.Get(Name); }
  void SetHeader(std::string_view Name, std::string_view Value) { FHeaders.Set(Name, Value); }
  std::string GetParam(std::string_view Name) const { return FParams.Get(Name); }
  void SetParam(std::string_view Name, std::string_view Value) { FParams.Set(Name, Value); }

  // Request line and headers (unless OnlyBody), the body, and always a closing CR LF. Included
  // selects the target form used inside a batch (path and document only).
  std::string ToString(bool Included, bool OnlyBody);
  // "?" and the encoded parameters joined by "&"; empty without parameters.
  std::string ParamsText() const;
  // Host, then ":" and the port when one is set.
  std::string HostWithPort() const;

  std::string AsJSON(bool Ident = false, bool UniversalTime = false) const;
  nlohmann::json AsJSONObject() const;
  void AssignFromJSON(const std::string& JSON);
  void AssignFromJSON(const char* JSON) { AssignFromJSON(std::string(JSON)); }
  void AssignFromJSON(const nlohmann::json& JSON);

  THTTPMethod HTTPMethod() const { return FHTTPMethod; }
  void SetHTTPMethod(THTTPMethod method) { FHTTPMethod = method; }
  std::string HeadersText() const { return HeaderLinesText(FHeaders); }
  const std::string& Boundary() const { return FBoundary; }
  void SetBoundary(std::string boundary) { FBoundary = std::move(boundary); }
  const std::string& Host() const { return FIdURI.host; }
  void SetHost(std::string host) { FIdURI.host = std::move(host); }
  // 0 when no port is set or its text is no number.
  uint32_t Port() const;
  // 0 removes the port.
  void SetPort(uint32_t port);
  const std::string& PATH() const { return FIdURI.path; }
  void SetPATH(std::string path) { FIdURI.path = std::move(path); }
  const std::string& Document() const { return FIdURI.document; }
  void SetDocument(std::string document) { FIdURI.document = std::move(document); }
  const std::string& Protocol() const { return FIdURI.protocol; }
  void SetProtocol(std::string protocol) { FIdURI.protocol = std::move(protocol); }
  // The whole URI, user information and fragment included.
  std::string URI() const;
  // Replaces every URI part; throws HttpError for a text that is no URI.
  void SetURI(std::string_view uri) { FIdURI.Parse(uri); }
  bool BinaryResponseContent() const { return FBinaryResponseContent; }
  void SetBinaryResponseContent(bool binary) { FBinaryResponseContent = binary; }
  const std::optional<nlohmann::json>& JsonBody() const { return FJsonBody; }
  void SetJsonBody(std::optional<nlohmann::json> body) { FJsonBody = std::move(body); }
  const std::string& StringBody() const { return FStringBody; }
  void SetStringBody(std::string body) { FStringBody = std::move(body); }
  const ByteStream& StreamBody() const { return FStreamBody; }
  ByteStream& StreamBody() { return FStreamBody; }
  const std::vector<std::unique_ptr<THttpRequest>>& IncludedRequests() const { return FIncludedRequests; }

 protected:
  // Zeroes a header's value and removes it.
  void WipeHeader(std::string_view Name) { FHeaders.Wipe(Name); }

  enum class SecretHeaders { Shown, Masked };
  // The text form; with Masked the value of an Authorization header is replaced by a mask.
  std::string TextForm(bool included, bool only_body, SecretHeaders secrets);

 private:
  std::string RequestLine(bool included) const;
  std::string BatchText(SecretHeaders secrets);
  std::string HeadersTextFor(SecretHeaders secrets) const;

  THTTPMethod FHTTPMethod = THTTPMethod::GET;
  NameValueList FParams;
  NameValueList FHeaders;
  std::optional<nlohmann::json> FJsonBody;
  std::vector<std::unique_ptr<THttpRequest>> FIncludedRequests;
  std::string FBoundary;
  std::string FStringBody;
  HttpUri FIdURI;
  ByteStream FStreamBody;
  bool FBinaryResponseContent = false;
};

// A new multipart boundary: 16 upper-case hexadecimal digits from the process's random source.
std::string NewBoundary();

// The compact JSON text of a value; invalid UTF-8 inside strings becomes U+FFFD.
std::string CompactJsonText(const nlohmann::json& value, int indent = -1);

}  // namespace halcyra
