#include "driver/http/http_uri.h"

#include <curl/curl.h>

#include <memory>

#include "driver/http/http_error.h"

namespace halcyra {
namespace {

struct UrlHandleDeleter {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleDeleter>;

struct CurlStringDeleter {
  void operator()(char* text) const { curl_free(text); }
};

// Accepts schemes libcurl has no handler for, keeps "../" segments unresolved and lets blanks
// through.
constexpr unsigned kParseFlags = CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS | CURLU_ALLOW_SPACE;

UrlHandle NewUrlHandle() {
  UrlHandle handle(curl_url());
  if (!handle) throw std::bad_alloc();
  return handle;
}

// A missing part reads as empty text.
std::string GetPart(CURLU* handle, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(handle, part, &raw, 0) != CURLUE_OK) return {};
  std::unique_ptr<char, CurlStringDeleter> owned(raw);
  return raw ? std::string(raw) : std::string();
}

bool SetPart(CURLU* handle, CURLUPart part, const std::string& value) {
  // An empty part counts as set, so Build leaves it out rather than failing.
  if (value.empty()) return true;
  return curl_url_set(handle, part, value.c_str(), kParseFlags) == CURLUE_OK;
}

}  // namespace

// The old parts go first, so a failed parse leaves an empty URI, not the former one.
void HttpUri::Parse(std::string_view text) {
  *this = HttpUri();
  if (text.empty()) return;
  UrlHandle handle = NewUrlHandle();
  CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, std::string(text).c_str(), kParseFlags);
  if (rc != CURLUE_OK) throw HttpError(curl_url_strerror(rc));
  protocol = GetPart(handle.get(), CURLUPART_SCHEME);
  username = GetPart(handle.get(), CURLUPART_USER);
  password = GetPart(handle.get(), CURLUPART_PASSWORD);
  host = GetPart(handle.get(), CURLUPART_HOST);
  port = GetPart(handle.get(), CURLUPART_PORT);
  query = GetPart(handle.get(), CURLUPART_QUERY);
  fragment = GetPart(handle.get(), CURLUPART_FRAGMENT);
  std::string full_path = GetPart(handle.get(), CURLUPART_PATH);
  // "/a/b/doc" splits into path "/a/b/" and document "doc"; "/a/" leaves the document empty.
  size_t slash = full_path.rfind('/');
  path = slash == std::string::npos ? std::string() : full_path.substr(0, slash + 1);
  document = full_path.substr(slash == std::string::npos ? 0 : slash + 1);
}

std::string HttpUri::Build(Extras extras) const {
  if (protocol.empty() || host.empty()) return {};
  UrlHandle handle = NewUrlHandle();
  bool ok = SetPart(handle.get(), CURLUPART_SCHEME, protocol) && SetPart(handle.get(), CURLUPART_HOST, host) &&
            SetPart(handle.get(), CURLUPART_PORT, port) && SetPart(handle.get(), CURLUPART_PATH, path + document);
  if (extras.user_info) {
    ok = ok && SetPart(handle.get(), CURLUPART_USER, username) && SetPart(handle.get(), CURLUPART_PASSWORD, password);
  }
  if (extras.query) ok = ok && SetPart(handle.get(), CURLUPART_QUERY, query);
  if (extras.fragment) ok = ok && SetPart(handle.get(), CURLUPART_FRAGMENT, fragment);
  return ok ? GetPart(handle.get(), CURLUPART_URL) : std::string();
}

}  // namespace halcyra
