#pragma once
// One exchange of the gateway protocol written down as data (tests/gateway/data/NNN-name.txt):
// the call the client makes, the signed replies the gateway gives, the request expected on the
// wire, and the result. The format, in sections that open with "<name args>" and close with
// "</name>"; lines outside sections are comments:
//
//   <setup>    words: "catalog" (the test catalog loaded), "off" (the client not switched on
//              before the call), "test-mode"
//   <call V>   the verb V (enable, point-info, check, payment, status, add-template,
//              delete-template, templates) and "name: value" arguments, "param: KEY=VALUE"
//              repeatable
//   <reply P>  the lines the gateway signs and answers at path P
//   <request>  "METHOD PATH", then the headers as "name: value" (names lower case; "%HOST%"
//              stands for the gateway's host and port, "%LENGTH%" for the body's length, which
//              varies with the signature's form encoding); with no request expected, "none"
//   <message>  the lines of the signed message the request carries
//   <body>     the body's bytes in one line, before its closing CR LF; the signature block, which
//              carries the time it was made, as %SIGNATURE% (it is verified instead)
//   <result>   "ok: true|false", "description: text" and the call's outputs as "name: value"
#include <map>
#include <string>
#include <vector>

namespace halcyra::test {

struct ProtocolCase {
  std::string name;  // the file name without ".txt"
  std::vector<std::string> setup;
  std::string verb;
  std::multimap<std::string, std::string> arguments;
  std::vector<std::pair<std::string, std::vector<std::string>>> replies;  // path, lines
  bool expectsRequest = true;
  std::string requestLine;  // "POST /path"
  std::map<std::string, std::string> headers;
  std::vector<std::string> message;
  bool hasBody = false;
  std::string body;
  std::map<std::string, std::string> result;

  bool Has(const std::string& word) const;
  // The one argument of that name; throws when it is missing.
  std::string Argument(const std::string& name) const;
  std::vector<std::string> Arguments(const std::string& name) const;
};

// Parses one case; throws std::runtime_error naming the line on a malformed file.
ProtocolCase ParseProtocolCase(const std::string& name, const std::string& text);

// Every case file of `folder`, sorted by name.
std::vector<std::string> ProtocolCaseFiles(const std::string& folder);

}  // namespace halcyra::test
