// The URI split of its own for a build without libcurl: the parts of
// scheme://[user[:password]@]host[:port][/path][?query][#fragment], kept as they stand in the
// text, and refused where libcurl's URL API refuses them.
#include <cctype>

#include "driver/http/http_error.h"
#include "driver/http/http_uri.h"

namespace halcyra {
namespace {

// Only a letter may come first, so "" and "1http" are refused. The casts to unsigned char matter
// because the cctype functions are undefined for negative char values.
bool IsSchemeText(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (!std::isalnum(byte) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// The length test comes before the sum, so value stays at 99999 or below and cannot overflow.
// "65536" then fails the range test, while "00080" passes with its zeros.
bool IsPortText(std::string_view text) {
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= 65535;
}

std::string Lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Fills a local HttpUri and moves it in at the end, so a throw leaves every part empty, never a
// mix of old and new. text must not view one of this object's own parts, since they are reset
// before it is read.
void HttpUri::Parse(std::string_view text) {
  *this = HttpUri();
  if (text.empty()) return;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) throw HttpError("Malformed input to a URL function");
  }
  size_t scheme_end = text.find("://");
  if (scheme_end == std::string_view::npos || !IsSchemeText(text.substr(0, scheme_end))) {
    throw HttpError("Bad scheme");
  }
  HttpUri parts;
  parts.protocol = Lowercase(text.substr(0, scheme_end));
  std::string_view rest = text.substr(scheme_end + 3);
  // The authority is cut off first, so an "@" or ":" in the path, query or fragment is not taken
  // for user info or a port.
  size_t authority_end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authority_end);
  rest = authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);

  // The last "@" ends the user info, and the first ":" inside it ends the name: "u:p:q@h" gives
  // username "u", password "p:q" and host "h".
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
    std::string_view user_info = authority.substr(0, at);
    size_t colon = user_info.find(':');
    parts.username = user_info.substr(0, colon);
    if (colon != std::string_view::npos) parts.password = user_info.substr(colon + 1);
    authority = authority.substr(at + 1);
  }
  std::string_view port_text;
  // Colons inside the brackets belong to the address: "[::1]:8080" gives host "[::1]", brackets
  // kept, and port "8080".
  if (authority.starts_with('[')) {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) throw HttpError("Bad IPv6 address");
    parts.host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') throw HttpError("Bad IPv6 address");
      port_text = after.substr(1);
    }
  } else {
    // A name holds no colon: the first one starts the port.
    size_t colon = authority.find(':');
    parts.host = authority.substr(0, colon);
    if (colon != std::string_view::npos) port_text = authority.substr(colon + 1);
  }
  if (parts.host.empty()) throw HttpError("No host part in the URL");
  if (parts.host.find_first_of(" <>\\^`{|}\"") != std::string::npos) {
    throw HttpError("Bad hostname");
  }
  // A colon with nothing behind it, as in "host:", counts as no port.
  if (!port_text.empty()) {
    if (!IsPortText(port_text)) {
      throw HttpError("Port number was not a decimal number between 0 and 65535");
    }
    parts.port = port_text;
  }

  // The fragment goes before the query is looked for, so a "?" behind "#" stays in the fragment.
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    parts.fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  if (size_t question = rest.find('?'); question != std::string_view::npos) {
    parts.query = rest.substr(question + 1);
    rest = rest.substr(0, question);
  }
  // rest is now empty or starts with "/", so rfind finds a slash: "/a/b.txt" splits into path
  // "/a/" and document "b.txt".
  std::string full_path = rest.empty() ? std::string("/") : std::string(rest);
  size_t slash = full_path.rfind('/');
  parts.path = full_path.substr(0, slash + 1);
  parts.document = full_path.substr(slash + 1);
  *this = std::move(parts);
}

// Joins the parts as stored, without encoding them. A password without a username is left out.
std::string HttpUri::Build(Extras extras) const {
  if (protocol.empty() || host.empty()) return {};
  std::string text = Lowercase(protocol) + "://";
  if (extras.user_info && !username.empty()) {
    text += username;
    if (!password.empty()) text += ":" + password;
    text += "@";
  }
  text += host;
  if (!port.empty()) text += ":" + port;
  std::string full_path = path + document;
  // The parts are public and may be set singly; without this slash a path "a/" would run into the
  // host or port.
  if (!full_path.starts_with('/')) full_path.insert(0, "/");
  text += full_path;
  if (extras.query && !query.empty()) text += "?" + query;
  if (extras.fragment && !fragment.empty()) text += "#" + fragment;
  return text;
}

}  // namespace halcyra
