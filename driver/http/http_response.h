#pragma once
// One HTTP response: status, headers, body as text, JSON and raw bytes, and the responses found
// in a multipart body. Parses its own text form; does no input or output.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/http/byte_stream.h"
#include "driver/http/name_value_list.h"

namespace halcyra {

class THttpResponse {
 public:
  THttpResponse();
  virtual ~THttpResponse() = default;
  THttpResponse(const THttpResponse&) = delete;
  THttpResponse& operator=(const THttpResponse&) = delete;

  // Status −1; status message, JSON body, included responses, headers and bytes emptied. The text
  // body stays: every exchange sets it anew.
  void Clear();

  std::string GetHeader(std::string_view name) const { return FHeaders.Get(name); }
  void SetHeader(std::string_view name, std::string_view value) { FHeaders.Set(name, value); }

  // Parses a whole message text (status line, headers, body) into this response, adding to the
  // headers already present, then interprets the body (ParseBody). Empty text changes nothing.
  void FromString(std::string_view StringData);
  // Interprets the text body by Content-Type: multipart batch, nested HTTP message or JSON.
  void ParseBody();
  // Part PartNum (from 0) of a multipart text body; false when there is no such part.
  bool GetPart(int PartNum, std::string& PartContentType, std::string& PartText) const;

  // Headers, an empty line, the text body; no status line.
  virtual std::string ToString() const;

  std::string AsJSON(bool Ident = false, bool UniversalTime = false) const;
  nlohmann::json AsJSONObject() const;
  void AssignFromJSON(const std::string& JSON);
  void AssignFromJSON(const char* JSON) { AssignFromJSON(std::string(JSON)); }
  void AssignFromJSON(const nlohmann::json& JSON);

  int32_t StatusCode() const { return FStatusCode; }
  void SetStatusCode(int32_t code) { FStatusCode = code; }
  bool StatusOK() const { return FStatusCode >= 200 && FStatusCode <= 299; }
  const std::string& StatusMessage() const { return FStatusMessage; }
  void SetStatusMessage(std::string message) { FStatusMessage = std::move(message); }
  const std::vector<std::unique_ptr<THttpResponse>>& IncludedResponses() const { return FIncludedResponses; }
  std::string ContentType() const { return GetHeader("Content-Type"); }
  std::string HeadersText() const { return HeaderLinesText(FHeaders); }
  const std::optional<nlohmann::json>& JsonBody() const { return FJsonBody; }
  void SetJsonBody(std::optional<nlohmann::json> body) { FJsonBody = std::move(body); }
  const std::string& StringBody() const { return FStringBody; }
  void SetStringBody(std::string body) { FStringBody = std::move(body); }
  const ByteStream& StreamBody() const { return FStreamBody; }
  ByteStream& StreamBody() { return FStreamBody; }

 private:
  void FromStringAt(std::string_view text, int depth);
  // Status line, headers and body text of one message, without interpreting the body.
  void ReadMessage(std::string_view text);
  void ParseBodyAt(int depth);
  void ParseMultipartBody(int depth);
  void ParseJsonBody();

  int32_t FStatusCode = -1;
  std::string FStatusMessage;
  NameValueList FHeaders;
  std::vector<std::unique_ptr<THttpResponse>> FIncludedResponses;
  std::string FStringBody;
  std::optional<nlohmann::json> FJsonBody;
  ByteStream FStreamBody;
};

}  // namespace halcyra
