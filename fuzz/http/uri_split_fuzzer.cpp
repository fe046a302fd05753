// The URI split of the build without libcurl, on any text: it fails only with HttpError, and
// what it accepts rebuilds into a text that splits into the same parts again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "driver/http/http_error.h"
#include "driver/http/http_uri.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  halcyra::HttpUri uri;
  try {
    uri.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const halcyra::HttpError&) {
    return 0;
  }
  std::string rebuilt = uri.Build({});
  if (uri.host.empty()) return 0;
  halcyra::HttpUri again;
  again.Parse(rebuilt);
  if (again.protocol != uri.protocol || again.host != uri.host || again.port != uri.port || again.path != uri.path ||
      again.document != uri.document || again.query != uri.query || again.fragment != uri.fragment) {
    std::abort();
  }
  return 0;
}
