#pragma once
// The parts of a URI as the request model keeps them. Parsing and rebuilding go through libcurl's
// URL API; the parts are stored as they appear in the text (no percent-decoding).
#include <string>
#include <string_view>

namespace halcyra {

class HttpUri {
 public:
  // Which parts a rebuilt URI carries besides protocol, host, port, path and document.
  struct Extras {
    bool user_info = true;
    bool query = true;
    bool fragment = true;
  };

  // Replaces every part with those of text; empty text empties them all. Throws HttpError when
  // the text is no URI.
  void Parse(std::string_view text);
  // The URI made of the parts; empty text when they do not make one (no protocol or host).
  std::string Build(Extras extras) const;

  std::string protocol;
  std::string username;
  std::string password;
  std::string host;
  std::string port;      // decimal text, empty when none
  std::string path;      // up to and including the last "/"
  std::string document;  // after the last "/"
  std::string query;     // without "?"
  std::string fragment;  // without "#"
};

}  // namespace halcyra
