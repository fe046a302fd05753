// Response text from a server through the parser: status line, headers, multipart batches,
// nested HTTP messages and JSON bodies. Malformed input may fail with HttpError, nothing else.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/http/content_type.h"
#include "driver/http/http_error.h"
#include "driver/http/http_response.h"

namespace {

using halcyra::HttpError;
using halcyra::THttpResponse;

// The first byte picks how the rest is fed: as a whole message, or as a body of a given type, so
// that multipart and nested parsing are reached without a status line in front.
void Parse(THttpResponse& response, uint8_t mode, std::string_view text) {
  switch (mode % 3) {
    case 0: response.FromString(text); return;
    case 1: response.SetHeader("Content-Type", "multipart/mixed; boundary=b"); break;
    default: response.SetHeader("Content-Type", "application/http"); break;
  }
  response.SetStringBody(std::string(text));
  response.ParseBody();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  THttpResponse response;
  try {
    Parse(response, data[0], text);
  } catch (const HttpError&) {}
  std::string type, part;
  for (int i = 0; i < 4; ++i) {
    try {
      if (!response.GetPart(i, type, part)) break;
    } catch (const HttpError&) {}
  }
  (void)halcyra::IsBinaryContentType(response.ContentType());
  (void)response.ToString();
  (void)response.AsJSON();
  return 0;
}
