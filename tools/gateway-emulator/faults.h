#pragma once
// Faults the emulator can be told to commit, on its command line or at run time through the
// control interface. A fault is written NAME[@SCOPE][*COUNT][=VALUE]: the value comes last so
// that it may hold any text.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace halcyra::emulator {

enum class FaultKind {
  refuse,             // the HTTPS port stops listening: connections are refused
  untrusted,          // TLS handshakes present a certificate outside the published one
  slow,               // the reply waits VALUE seconds first
  http_status,        // an HTTP error status (VALUE, default 500) with an error page
  truncate,           // Content-Length of the whole reply, then the connection closes halfway
  garbage,            // a body that is no signed document
  no_begin,           // the signed reply without its BEGIN line
  no_end,             // the signed reply without its END line
  bad_signature,      // one byte of the signed text changed after signing
  other_key,          // signed with a key of the same serial but other material
  error,              // ERROR=VALUE instead of the real outcome
  errmsg,             // ERRMSG=VALUE (form-encoded) with ERROR 30, or the code of an error fault
  errmsg_raw,         // as errmsg, with VALUE put in unencoded (to send broken escapes)
  no_content_length,  // catalog files sent chunked, without Content-Length
  not_found,          // catalog files answered with 404
};

// Which requests a fault hits.
enum class Scope { all, gateway, check, payment, status, templates, point_info, catalog };

struct Fault {
  FaultKind kind;
  Scope scope;
  int remaining = -1;  // uses left; -1 for every request until cleared
  std::string value;
  std::string Text() const;
};

const char* ScopeName(Scope scope);
// Whether a fault aimed at `target` hits a request of scope `request`.
bool ScopeHits(Scope target, Scope request);

std::optional<Fault> ParseFault(std::string_view fault_text, std::string& reason);

// The faults in force; shared by the servers' threads.
class FaultBoard {
 public:
  void Add(Fault fault);
  void Clear();
  // The faults that hit a request of this scope; each use is counted.
  std::vector<Fault> Take(Scope request);
  bool Has(FaultKind kind) const;
  nlohmann::json ToJson() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Fault> faults_;
};

// The help text's list of faults and scopes.
std::string FaultHelp();

}  // namespace halcyra::emulator
