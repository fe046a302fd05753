/*
 * Parses fault descriptions, keeps the faults in force and hands a request those that hit it. Two
 * constant tables hold the names, so parsing, printing and the help text agree. ParseFault does
 * the checking; FaultBoard::Add stores what it is given as it stands. Take is the step that uses
 * up counts, while Has and ToJson just look, and one mutex guards the list for all of them.
 */
#include "tools/gateway-emulator/faults.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace halcyra::emulator {
namespace {

struct KindEntry {
  FaultKind kind;
  const char* name;
  Scope default_scope;
  bool needs_value;
  const char* help;
};

// Every FaultKind needs a row, because Entry dereferences its search result without testing for
// the end. The array size has to match the rows: a spare element would have a null name, which
// ParseFault would compare with.
constexpr std::array<KindEntry, 15> kKinds = {{
    {FaultKind::refuse, "refuse", Scope::gateway, false, "the HTTPS port stops listening (connection refused)"},
    {FaultKind::untrusted, "untrusted", Scope::gateway, false,
     "TLS presents a certificate that is not the published one"},
    {FaultKind::slow, "slow", Scope::gateway, false, "wait VALUE seconds (default 45) before replying"},
    {FaultKind::http_status, "http-status", Scope::gateway, false,
     "answer HTTP status VALUE (default 500) with an HTML error page"},
    {FaultKind::truncate, "truncate", Scope::gateway, false,
     "announce the whole body, send half of it and close the connection"},
    {FaultKind::garbage, "garbage", Scope::gateway, false, "a 200 reply whose body is no signed document"},
    {FaultKind::no_begin, "no-begin", Scope::gateway, false, "the signed reply without its BEGIN line"},
    {FaultKind::no_end, "no-end", Scope::gateway, false, "the signed reply without its END line"},
    {FaultKind::bad_signature, "bad-signature", Scope::gateway, false,
     "change one byte of the signed text after signing"},
    {FaultKind::other_key, "other-key", Scope::gateway, false, "sign with another key of the same serial"},
    {FaultKind::error, "error", Scope::gateway, true, "answer ERROR=VALUE; nothing is carried out"},
    {FaultKind::errmsg, "errmsg", Scope::gateway, true,
     "answer ERRMSG=VALUE (form-encoded) with ERROR 30 or an error fault's code"},
    {FaultKind::errmsg_raw, "errmsg-raw", Scope::gateway, true, "as errmsg, VALUE put in as it stands"},
    {FaultKind::no_content_length, "no-content-length", Scope::catalog, false,
     "catalog files sent chunked, without Content-Length"},
    {FaultKind::not_found, "not-found", Scope::catalog, false, "catalog files answered with 404"},
}};

constexpr std::array<std::pair<Scope, const char*>, 8> kScopes = {{
    {Scope::all, "all"},
    {Scope::gateway, "gateway"},
    {Scope::check, "check"},
    {Scope::payment, "payment"},
    {Scope::status, "status"},
    {Scope::templates, "templates"},
    {Scope::point_info, "point-info"},
    {Scope::catalog, "catalog"},
}};

const KindEntry& Entry(FaultKind kind) {
  return *std::find_if(kKinds.begin(), kKinds.end(), [&](const KindEntry& e) { return e.kind == kind; });
}

// The whole text has to be a number that fits an int. Empty text, "12x", " 5" and "+5" fail, while
// "-5" passes, so callers check the range themselves.
bool ParseInt(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

const char* ScopeName(Scope scope) {
  for (const auto& [s, name] : kScopes) {
    if (s == scope) return name;
  }
  return "?";
}

// The relation runs one way: a fault aimed at gateway hits a status request, but one aimed at
// status does not hit a request of scope gateway. Catalog requests are hit by the targets catalog
// and all.
bool ScopeHits(Scope target, Scope request) {
  if (target == request || target == Scope::all) return true;
  return target == Scope::gateway && request != Scope::catalog;
}

// Writes the parts in the order ParseFault reads them and leaves out defaults: slow aimed at check
// with 2 uses left and value 5 gives "slow@check*2=5", and with its default scope, no count and no
// value just "slow".
std::string Fault::Text() const {
  std::string fault_text = Entry(kind).name;
  if (scope != Entry(kind).default_scope) fault_text += std::string("@") + ScopeName(scope);
  if (remaining >= 0) fault_text += "*" + std::to_string(remaining);
  if (!value.empty()) fault_text += "=" + value;
  return fault_text;
}

// Cuts the text from its end towards the name. The first '=' goes first, so that '*', '@' and
// further '=' stay part of the value: "errmsg@check*2=a*b=c" gives the value "a*b=c", then count
// 2, then scope check, then the name errmsg. On failure `reason` says why; on success it is left
// alone.
std::optional<Fault> ParseFault(std::string_view fault_text, std::string& reason) {
  std::string value;
  if (const size_t equals = fault_text.find('='); equals != std::string_view::npos) {
    value = std::string(fault_text.substr(equals + 1));
    fault_text = fault_text.substr(0, equals);
  }
  int remaining = -1;
  if (const size_t star = fault_text.find('*'); star != std::string_view::npos) {
    if (!ParseInt(fault_text.substr(star + 1), remaining) || remaining < 1) {
      reason = "the count after '*' must be a number of 1 or more";
      return std::nullopt;
    }
    fault_text = fault_text.substr(0, star);
  }
  std::optional<Scope> scope;
  if (const size_t at = fault_text.find('@'); at != std::string_view::npos) {
    const std::string_view name = fault_text.substr(at + 1);
    for (const auto& [s, scope_name] : kScopes) {
      if (name == scope_name) scope = s;
    }
    if (!scope) {
      reason = "unknown scope '" + std::string(name) + "'";
      return std::nullopt;
    }
    fault_text = fault_text.substr(0, at);
  }
  const auto entry =
      std::find_if(kKinds.begin(), kKinds.end(), [&](const KindEntry& e) { return fault_text == e.name; });
  if (entry == kKinds.end()) {
    reason = "unknown fault '" + std::string(fault_text) + "'";
    return std::nullopt;
  }
  // A bare '=' counts as no value, so "error=" is refused here, whereas "slow=" passes and gets
  // its default when the fault is used.
  if (entry->needs_value && value.empty()) {
    reason = "the fault " + std::string(entry->name) + " needs =VALUE";
    return std::nullopt;
  }
  int number = 0;
  if ((entry->kind == FaultKind::slow || entry->kind == FaultKind::http_status || entry->kind == FaultKind::error) &&
      !value.empty() && !ParseInt(value, number)) {
    reason = "the value of " + std::string(entry->name) + " must be a whole number";
    return std::nullopt;
  }
  if (entry->kind == FaultKind::http_status && !value.empty() && (number < 400 || number > 599)) {
    reason = "http-status takes a status of 400 to 599";
    return std::nullopt;
  }
  // Without a value `number` is still 0, which is within the range, so a plain "slow" passes.
  if (entry->kind == FaultKind::slow && (number < 0 || number > 3600)) {
    reason = "slow takes 0 to 3600 seconds";
    return std::nullopt;
  }
  return Fault{entry->kind, scope.value_or(entry->default_scope), remaining, std::move(value)};
}

void FaultBoard::Add(Fault fault) {
  std::lock_guard lock(mutex_);
  faults_.push_back(std::move(fault));
}

void FaultBoard::Clear() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

// Matching, counting and removal happen under one lock, so two threads cannot both get the last
// use of a fault.
std::vector<Fault> FaultBoard::Take(Scope request) {
  std::lock_guard lock(mutex_);
  std::vector<Fault> hits;
  for (auto& fault : faults_) {
    // These two concern the listener, not a single request, so they are not handed out and stay on
    // the board until Clear.
    if (fault.kind == FaultKind::refuse || fault.kind == FaultKind::untrusted) continue;
    if (!ScopeHits(fault.scope, request)) continue;
    // The copy is made before the count drops, so a fault with one use left is returned as "*1"
    // and then removed below. A count of -1 is not touched, which keeps such a fault in force.
    hits.push_back(fault);
    if (fault.remaining > 0) --fault.remaining;
  }
  // Removal waits until the loop is over, since erasing inside it would invalidate the iteration.
  std::erase_if(faults_, [](const Fault& f) { return f.remaining == 0; });
  return hits;
}

bool FaultBoard::Has(FaultKind kind) const {
  std::lock_guard lock(mutex_);
  return std::any_of(faults_.begin(), faults_.end(), [&](const Fault& f) { return f.kind == kind; });
}

nlohmann::json FaultBoard::ToJson() const {
  std::lock_guard lock(mutex_);
  nlohmann::json list = nlohmann::json::array();
  for (const auto& fault : faults_) list.push_back(fault.Text());
  return list;
}

std::string FaultHelp() {
  std::string text;
  for (const auto& entry : kKinds) {
    std::string name = entry.name;
    if (entry.needs_value) name += "=VALUE";
    // Pads names to a column of 22 characters; a name of 22 or more would still get one space
    // before its help text.
    name.resize(std::max<size_t>(name.size() + 1, 22), ' ');
    text += "  " + name + entry.help + "\n";
  }
  text += "Scopes: ";
  for (size_t i = 0; i < kScopes.size(); ++i) text += std::string(i ? ", " : "") + kScopes[i].second;
  text +=
      ".\n'gateway' (the default, except for the two catalog faults) is every HTTPS request; 'all' adds\n"
      "the catalog. refuse and untrusted act on the HTTPS port as a whole and take no scope or count.\n";
  return text;
}

}  // namespace halcyra::emulator
