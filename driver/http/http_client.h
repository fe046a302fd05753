#pragma once
// An HTTP request that sends itself over HTTP or HTTPS and fills its own response: one blocking
// exchange per call on a connection opened and closed for it. Adds Basic authorization, proxy
// credentials, the text encoding of bodies and dumps of the last exchange for diagnosis.
#include <memory>
#include <string>

#include "driver/http/byte_stream.h"
#include "driver/http/http_request.h"
#include "driver/http/http_response.h"
#include "driver/http/http_transport.h"
#include "driver/http/text_encoding.h"
#include "driver/support/secret_bytes.h"

namespace halcyra {

class THttpClient : public THttpRequest {
 public:
  THttpClient();
  explicit THttpClient(std::unique_ptr<HttpTransport> transport);
  ~THttpClient() override;

  // The request's Clear, then the response's.
  void Clear() override;

  // Sends ASource as the text body; AResponseContent receives the response's text body, also
  // when the exchange fails. The text body stays ASource afterwards.
  void SendRequest(const std::string& ASource, std::string& AResponseContent, bool blnSSL);
  // Sends the body as it stands; AResponseContent receives the response's text body, also when
  // the exchange fails.
  void SendRequest(std::string& AResponseContent, bool blnSSL);
  // Encodes the body text with a closing CR LF into the byte stream unless the stream already
  // holds bytes, exchanges it into the response's byte stream, and empties the request's stream.
  void SendRequest(bool blnSSL);
  // The byte exchange: sends ASource unchanged, writes the raw response body to AResponseContent.
  // A status outside 200 … 299 fails with the reason phrase after the body has been read.
  void SendRequest(const ByteStream& ASource, ByteStream& AResponseContent, bool blnSSL);

  void TextToStream(const std::string& text, ByteStream& stream) const;
  std::string StreamToText(const ByteStream& stream) const;

  // Writes "request.txt" (credentials masked) and "response.txt" when LogEnabled.
  void WriteExchangeDumps();

  // The library's message for code without trailing blanks, control characters and dots, then
  // " (код ошибки=" code ")".
  static std::string InternetErrorText(int code);
  // The same with the library's message for this failure given.
  static std::string InternetErrorText(int code, const std::string& message);

  const THttpResponse& HTTPResponse() const { return FHttpResponse; }
  THttpResponse& HTTPResponse() { return FHttpResponse; }
  const std::string& User() const { return FUser; }
  void SetUser(std::string user);
  const SecretBytes& Password() const { return FPassword; }
  // Taken into secret storage; the argument is wiped.
  void SetPassword(std::string password);
  const std::string& ProxyUser() const { return FProxyUser; }
  void SetProxyUser(std::string user);
  const SecretBytes& ProxyPassword() const { return FProxyPassword; }
  void SetProxyPassword(std::string password);
  TextEncoding Encoding() const { return FEncoding; }
  void SetEncoding(TextEncoding encoding) { FEncoding = encoding; }
  bool LogEnabled() const { return FLogEnabled; }
  void SetLogEnabled(bool enabled) { FLogEnabled = enabled; }
  // The folder of the dumps; empty means the folder of the driver's own module file.
  const std::string& LogDirectory() const { return FLogDirectory; }
  void SetLogDirectory(std::string folder) { FLogDirectory = std::move(folder); }
  // Time-outs and extra trusted certificates; taken from the environment at creation.
  const TransportSettings& Transport() const { return FTransportSettings; }
  void SetTransport(TransportSettings settings) { FTransportSettings = std::move(settings); }

 private:
  void Exchange(const ByteStream& source, ByteStream& response_content, bool secure);
  void FillTransportRequest(TransportRequest& request, bool secure);
  void DecodeResponseBody(const ByteStream& response_content);
  void WriteDump(const std::string& path, const std::string& text) const;
  std::string DumpFolder() const;

  SecretBytes FPassword;
  std::string FUser;
  THttpResponse FHttpResponse;
  SecretBytes FProxyPassword;
  std::string FProxyUser;
  TextEncoding FEncoding = TextEncoding::Utf8;
  bool FLogEnabled = false;
  std::string FLogDirectory;
  TransportSettings FTransportSettings;
  std::unique_ptr<HttpTransport> FTransport;
};

}  // namespace halcyra
