/*
 * Turns requests to the gateway and for catalog files into an Answer and a log record. Serve finds
 * the endpoint by path, ReadRequest verifies and parses the message, Carry runs it against the
 * templates, sessions or point information, and SignedAnswer signs the result before faults bend
 * it. A refusal travels as a Rejection in the Outcome and still leaves as a signed reply, whereas
 * unknown paths and wrong methods get an HTTP error page. ServeCatalog answers without signing.
 * The record is filled in step by step, so it shows how far a request got.
 */
#include "tools/gateway-emulator/gateway.h"

#include <algorithm>
#include <cctype>

#include "platform/text/ansi_text.h"

namespace halcyra::emulator {
namespace {

using nlohmann::ordered_json;

constexpr int kInjectedErrorDefault = 30;
constexpr int kDefaultSlowSeconds = 45;
constexpr int kDefaultHttpStatus = 500;
// Fields that open a request before those of its own command, which therefore start at index 6.
constexpr size_t kBaseFieldCount = 6;

const char* KindName(RequestKind kind) {
  switch (kind) {
    case RequestKind::check: return "check";
    case RequestKind::payment: return "payment";
    case RequestKind::status: return "status";
  }
  return "?";
}

Scope KindScope(RequestKind kind) {
  switch (kind) {
    case RequestKind::check: return Scope::check;
    case RequestKind::payment: return Scope::payment;
    case RequestKind::status: return Scope::status;
  }
  return Scope::gateway;
}

// The first fault of a kind wins; a second one has no effect here, although Take has already
// counted its use. The pointer is into `faults`, so it is good just as long as that vector is left
// unchanged.
const Fault* FindFault(const std::vector<Fault>& faults, FaultKind kind) {
  for (const auto& fault : faults) {
    if (fault.kind == kind) return &fault;
  }
  return nullptr;
}

// A null fault, an empty value and one that std::stoi cannot turn into an int all give the
// fallback, so FindFault's result can be passed straight in.
int FaultNumber(const Fault* fault, int fallback) {
  if (!fault || fault->value.empty()) return fallback;
  try {
    return std::stoi(fault->value);
  } catch (const std::exception&) {
    return fallback;
  }
}

std::string ErrorPage(int status) {
  return "<html><head><title>" + std::to_string(status) + "</title></head><body><h1>Error " + std::to_string(status) +
         "</h1><p>The server could not complete the request.</p></body></html>\r\n";
}

Answer ErrorAnswer(int status) {
  Answer answer;
  answer.status = status;
  answer.content_type = "text/html";
  answer.body = ErrorPage(status);
  return answer;
}

bool Digits(const std::string& text, size_t min, size_t max) {
  return text.size() >= min && text.size() <= max &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Fields become [name, value] pairs in an array, not keys of an object, so the log keeps their
// order and any repeated name.
ordered_json FieldsJson(const MessageFields& fields) {
  ordered_json list = ordered_json::array();
  for (const auto& field : fields) list.push_back({field.name, field.value});
  return list;
}

ordered_json FaultsJson(const std::vector<Fault>& faults) {
  ordered_json list = ordered_json::array();
  for (const auto& fault : faults) list.push_back(fault.Text());
  return list;
}

Outcome Replied(MessageFields fields) { return {std::move(fields), std::nullopt}; }
Outcome Refused(Rejection rejection) { return {MessageFields{}, std::move(rejection)}; }
// ERROR has to stay the first field and numeric: SignedAnswer reads the logged code from the front
// of the list.
MessageFields Success(MessageFields more = {}) {
  MessageFields fields{{"ERROR", "0"}, {"ERRMSG", ""}};
  fields.insert(fields.end(), more.begin(), more.end());
  return fields;
}

// The names after the base fields, in this order; the client leaves out a field whose value is
// empty, so any of them but the command may be missing.
std::optional<Rejection> ExpectInOrder(const MessageFields& fields, std::initializer_list<std::string_view> names) {
  auto expected = names.begin();
  for (size_t i = kBaseFieldCount; i < fields.size(); ++i) {
    // The search starts after the previous match, which allows gaps but no repeats or steps back.
    // With CMD, CARD_NUMBER, CARDHOLDER_PHONE expected, CMD then CARDHOLDER_PHONE passes, but a
    // CARD_NUMBER after the phone is refused. The second test makes the command itself compulsory
    // as the first of these fields.
    const auto found = std::find(expected, names.end(), fields[i].name);
    if (found == names.end() || (i == kBaseFieldCount && found != names.begin())) {
      return Rejection{10, "field " + std::to_string(i + 1) + " (" + fields[i].name + ") is out of place or unknown"};
    }
    expected = found + 1;
  }
  return std::nullopt;
}

std::optional<Rejection> CheckPhone(const std::string& phone) {
  if (Digits(phone, 10, 11)) return std::nullopt;
  return Rejection{8, "CARDHOLDER_PHONE '" + phone + "' is not 10 or 11 digits"};
}

// One match is enough, either the provider's cid or a number in its tt_list; with an empty list
// the cid alone decides.
bool ProviderAllowed(const Provider& provider, PointInfo& point) {
  if (point.Allows(static_cast<int>(provider.cid))) return true;
  return std::any_of(provider.tt_list.begin(), provider.tt_list.end(),
                     [&](int64_t n) { return point.Allows(static_cast<int>(n)); });
}

// The document faults: they bend the signed reply after signing.
void BendDocument(std::string& document, size_t text_length, const std::vector<Fault>& faults) {
  const size_t begin = document.find("\r\nBEGIN\r\n");
  if (begin == std::string::npos) return;
  // The marker is 9 bytes long: CR LF, the five letters and CR LF. All offsets below count from
  // here, in bytes of the signed text.
  const size_t text_start = begin + 9;
  if (FindFault(faults, FaultKind::bad_signature) && text_length > 0) {
    // Walks back from the end of the text to the last letter or digit and flips its lowest bit, so
    // '0' becomes '1' and the length stays the same. The cast is needed because std::isalnum is
    // undefined for negative char values, which bytes above 127 can be.
    for (size_t at = text_start + text_length; at-- > text_start;) {
      if (std::isalnum(static_cast<unsigned char>(document[at]))) {
        document[at] = static_cast<char>(document[at] ^ 1);
        break;
      }
    }
  }
  if (FindFault(faults, FaultKind::no_end)) {
    // The text section is followed by CR LF, "END", CR LF; dropping "END" CR LF leaves no line
    // that is exactly END.
    const size_t end = text_start + text_length;
    if (document.compare(end, 7, "\r\nEND\r\n") == 0) document.erase(end + 2, 5);
  }
  // Drops "BEGIN" and its CR LF, 7 bytes. This comes last because it moves everything behind it,
  // which would put the offset used for END wrong.
  if (FindFault(faults, FaultKind::no_begin)) document.erase(begin + 2, 7);
}

// Told to fail: nothing is carried out.
std::optional<MessageFields> InjectedError(const std::vector<Fault>& faults) {
  // Returns nothing unless an error or message fault is present. An error fault alone leaves
  // ERRMSG empty, a message fault alone gets code 30, and with both, error=7 supplies the code and
  // the other the text. If errmsg and errmsg_raw are both there, errmsg wins.
  const Fault* injected_error = FindFault(faults, FaultKind::error);
  const Fault* injected_text = FindFault(faults, FaultKind::errmsg);
  if (!injected_text) injected_text = FindFault(faults, FaultKind::errmsg_raw);
  if (!injected_error && !injected_text) return std::nullopt;
  std::string message;
  if (injected_text) {
    message = injected_text->kind == FaultKind::errmsg ? FormEncode(ToAnsi(injected_text->value).bytes())
                                                       : injected_text->value;
  }
  return MessageFields{{"ERROR", std::to_string(FaultNumber(injected_error, kInjectedErrorDefault))},
                       {"ERRMSG", message}};
}

// The point information's XML as the text of a signed reply: CR LF lines, CP1251.
std::string XmlReplyText(const std::string& xml) {
  // Expects lines ending in LF alone, since a CR LF already in the input would gain a second CR.
  // The reserve leaves room for one added CR per 16 bytes; more just costs a reallocation.
  std::string crlf;
  crlf.reserve(xml.size() + xml.size() / 16);
  for (char c : xml) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return ToAnsi(crlf).bytes();
}

}  // namespace

// What a path leads to. The routes are filled for provider requests and stay empty for templates
// and point information.
struct Gateway::Target {
  Scope scope = Scope::gateway;
  std::string endpoint;  // empty: nothing is served here
  std::vector<ProviderRoute> routes;
};

Gateway::Target Gateway::Locate(const std::string& path) const {
  if (path == kTemplatesPath || path == kTemplatesDemoPath) {
    return {Scope::templates, path == kTemplatesPath ? "templates" : "templates-demo", {}};
  }
  if (path == kPointInfoPath || path == kPointInfoDemoPath) {
    return {Scope::point_info, path == kPointInfoPath ? "point-info" : "point-info-demo", {}};
  }
  std::vector<ProviderRoute> routes = p_.catalog.Route(path);
  // An empty Target has no endpoint, which Serve answers with 404. It also means that
  // ServeProviderRequest gets at least one route.
  if (routes.empty()) return {};
  // The first route's kind decides which faults hit the path and what the log calls it; later each
  // candidate is checked with its own kind.
  const RequestKind kind = routes[0].kind;
  return {KindScope(kind), KindName(kind), std::move(routes)};
}

// An exception while handling the request becomes a 500 page with its text in the log, and the
// record is written after the try block, so failures are logged too.
Answer Gateway::Serve(const IncomingRequest& in) {
  ordered_json record;
  record["host"] = "gateway";
  record["method"] = in.method;
  record["path"] = in.path;
  Answer answer;
  try {
    const Target target = Locate(in.path);
    record["endpoint"] = target.endpoint.empty() ? ordered_json() : ordered_json(target.endpoint);
    // An unknown path gives 404 whatever the method, and a known one 405 for anything but POST.
    // Neither reaches Take, so such requests use up no fault counts.
    answer = target.endpoint.empty() || in.method != "POST" ? ErrorAnswer(target.endpoint.empty() ? 404 : 405)
                                                            : ServeLocated(in, target, record);
    record["status"] = answer.status;
  } catch (const std::exception& error) {
    answer = ErrorAnswer(500);
    record["status"] = 500;
    record["internal_error"] = error.what();
  }
  p_.log.Write(record);
  return answer;
}

Answer Gateway::ServeLocated(const IncomingRequest& in, const Target& target, ordered_json& record) {
  // Called once per request because it counts uses; everything after works on this copy.
  const std::vector<Fault> faults = p_.faults.Take(target.scope);
  record["faults"] = FaultsJson(faults);
  const int delay =
      FindFault(faults, FaultKind::slow) ? FaultNumber(FindFault(faults, FaultKind::slow), kDefaultSlowSeconds) : 0;
  // Returns before the message is read, so nothing is verified or carried out, but a slow fault
  // still delays the error page.
  if (const Fault* status = FindFault(faults, FaultKind::http_status)) {
    Answer answer = ErrorAnswer(FaultNumber(status, kDefaultHttpStatus));
    answer.delay_seconds = delay;
    return answer;
  }
  record["user_agent"] = in.user_agent;

  MessageFields fields;
  // The request is read even when an error is injected, so the log still shows its fields and
  // whether the signature held.
  std::optional<Rejection> rejection = ReadRequest(in, fields, record);
  Outcome outcome;
  // An injected error goes ahead of a real rejection and keeps Carry from running, so no template
  // or session changes.
  if (auto injected = InjectedError(faults)) {
    outcome = Replied(std::move(*injected));
    record["reason"] = "injected";
  } else if (rejection) {
    outcome = Refused(std::move(*rejection));
  } else {
    outcome = Carry(target, fields, record);
  }
  Answer answer = SignedAnswer(outcome, faults, record);
  answer.delay_seconds = delay;
  return answer;
}

std::optional<Rejection> Gateway::ReadRequest(const IncomingRequest& in, MessageFields& fields, ordered_json& record) {
  // Set first so that the early returns below leave it in the log; a finished verification
  // overwrites it.
  record["verification"] = "not checked";
  // Compares the beginning alone, so a parameter such as "; charset=windows-1251" may follow.
  if (!in.content_type.starts_with("application/x-www-form-urlencoded")) {
    return Rejection{10, "Content-Type is '" + in.content_type + "'"};
  }
  std::string reason;
  const auto document = InputMessage(in.body, reason);
  if (!document) return Rejection{10, reason};
  std::string text;
  // Zero means the signature holds, and `text` is parsed after that has been established.
  const int verified = p_.signer.Verify(*document, text);
  record["verification"] = verified == 0 ? "ok" : "failed (" + std::to_string(verified) + ")";
  if (verified != 0) return Rejection{6, "the request's signature does not verify with the point's key"};
  auto parsed = ParseMessageText(text, reason);
  if (!parsed) return Rejection{10, reason};
  // Handed out and logged before the base fields are checked, so a request refused by that check
  // still shows its content in the log.
  fields = std::move(*parsed);
  record["fields"] = FieldsJson(fields);
  return CheckBaseFields(fields, p_.codes, p_.signer.own_serial());
}

Outcome Gateway::Carry(const Target& target, const MessageFields& fields, ordered_json& record) {
  switch (target.scope) {
    case Scope::point_info: return PointInformation(fields);
    case Scope::templates: return Templates(fields);
    default: return ServeProviderRequest(target.routes, fields, record);
  }
}

Outcome Gateway::PointInformation(const MessageFields& fields) {
  if (fields.size() != kBaseFieldCount) return Refused({10, "point information takes the base fields alone"});
  // A reply held as a string, not as fields, is what makes SignedAnswer take the XML path.
  return {p_.point_info.ReplyXml(), std::nullopt};
}

Outcome Gateway::Templates(const MessageFields& fields) {
  const std::string cmd = FieldValue(fields, "CMD");
  if (cmd == "ADD") return AddTemplate(fields);
  if (cmd == "DELETE_CARD") return DeleteTemplate(fields);
  if (cmd == "GET_TEMPLATES_BY_CARDHOLDER_PHONE") return ListTemplates(fields);
  return Refused({10, "unknown CMD '" + cmd + "'"});
}

Outcome Gateway::AddTemplate(const MessageFields& fields) {
  // The order of the checks decides which code a request with several mistakes gets: layout, then
  // CARD_NUMBER, then provider (164), then phone (8).
  if (auto rejection =
          ExpectInOrder(fields, {"CMD", "CARD_NUMBER", "PROVIDER_ID", "TEMPLATE_NAME", "CARDHOLDER_PHONE", "FIELDS"})) {
    return Refused(std::move(*rejection));
  }
  const std::string provider_id = FieldValue(fields, "PROVIDER_ID");
  const std::string phone = FieldValue(fields, "CARDHOLDER_PHONE");
  if (FieldValue(fields, "CARD_NUMBER") != "NEW") return Refused({10, "CARD_NUMBER of a new template must be NEW"});
  // The limit of 18 digits also protects the std::stoll below: the largest such number, just under
  // 10^18, fits a 64-bit integer, while 19 digits might not.
  if (!Digits(provider_id, 1, 18) || !p_.catalog.Providers().Find(provider_id)) {
    return Refused({164, "no provider " + provider_id});
  }
  if (auto rejection = CheckPhone(phone)) return Refused(std::move(*rejection));
  // A template without a name is the customer's choice: it is kept with an empty one.
  const std::string id = p_.templates.Add(phone, std::stoll(provider_id), FieldValue(fields, "TEMPLATE_NAME"),
                                          FieldValue(fields, "FIELDS"));
  return Replied(Success({{"CARD_NUMBER", id}}));
}

Outcome Gateway::DeleteTemplate(const MessageFields& fields) {
  if (auto rejection = ExpectInOrder(fields, {"CMD", "CARD_NUMBER", "CARDHOLDER_PHONE"})) {
    return Refused(std::move(*rejection));
  }
  const std::string phone = FieldValue(fields, "CARDHOLDER_PHONE");
  const std::string id = FieldValue(fields, "CARD_NUMBER");
  if (auto rejection = CheckPhone(phone)) return Refused(std::move(*rejection));
  if (!p_.templates.Delete(phone, id)) return Refused({51, "no template " + id + " for " + phone});
  return Replied(Success());
}

Outcome Gateway::ListTemplates(const MessageFields& fields) {
  if (auto rejection = ExpectInOrder(fields, {"CMD", "CARDHOLDER_PHONE"})) return Refused(std::move(*rejection));
  const std::string phone = FieldValue(fields, "CARDHOLDER_PHONE");
  if (auto rejection = CheckPhone(phone)) return Refused(std::move(*rejection));
  // There is no refusal for a phone without templates; whatever List returns is sent as a
  // successful reply.
  return Replied(Success({{"PAY_TEMPLATES", TemplateStore::ListText(p_.templates.List(phone))}}));
}

// The first route whose provider takes the request; failing all, the first route's refusal.
Outcome Gateway::ServeProviderRequest(const std::vector<ProviderRoute>& routes, const MessageFields& fields,
                                      ordered_json& record) {
  const ProviderRoute* route = nullptr;
  ProviderRequest request;
  std::optional<Rejection> rejection;
  for (const auto& candidate : routes) {
    // A fresh object per candidate keeps values read for a refused provider out of the request
    // that is carried out.
    ProviderRequest attempt;
    auto problem = CheckProviderRequest(*candidate.provider, candidate.kind, fields, attempt);
    // The first candidate is kept whatever happens, a later one just when it has no problem. If A
    // refuses and B accepts, B replaces A and the loop ends before C; if all refuse, A's rejection
    // is still the one held.
    if (!route || !problem) {
      route = &candidate;
      request = std::move(attempt);
      rejection = std::move(problem);
    }
    if (!rejection) break;
  }
  record["provider"] = route->provider->id;
  if (rejection) return Refused(std::move(*rejection));
  // Status requests skip the access check, so a session can be asked about even when the access
  // string does not allow its provider.
  if (route->kind != RequestKind::status && !ProviderAllowed(*route->provider, p_.point_info)) {
    return Refused({45, "the point's access string does not allow provider " + route->provider->id});
  }
  return CarryProviderRequest(*route, FieldValue(fields, "SESSION"), request);
}

Outcome Gateway::CarryProviderRequest(const ProviderRoute& route, const std::string& session,
                                      const ProviderRequest& request) {
  const Provider& provider = *route.provider;
  if (route.kind == RequestKind::check) {
    // The sessions object judges the request and returns a rejection or nothing; on success the
    // reply repeats the session with the current gateway date.
    if (auto rejection = p_.sessions.Check(session, provider, request)) return Refused(std::move(*rejection));
    return Replied(Success({{"SESSION", session}, {"DATE", GatewayDate()}}));
  }
  if (route.kind == RequestKind::payment) {
    // Pay fills both in, and they are sent as they come back, so the date is the one Pay gives and
    // not one taken here.
    std::string transaction, date;
    if (auto rejection = p_.sessions.Pay(session, provider, request, transaction, date)) {
      return Refused(std::move(*rejection));
    }
    return Replied(Success({{"SESSION", session}, {"TRANSID", transaction}, {"DATE", date}}));
  }
  // Status is what remains, as the two kinds above have returned.
  PaymentSession state;
  if (auto rejection = p_.sessions.Status(session, provider, state)) return Refused(std::move(*rejection));
  MessageFields status = Success({{"SESSION", session}, {"RESULT", std::to_string(state.state)}});
  // A session without a transaction id gets ERROR, ERRMSG, SESSION and RESULT alone, so TRANSID
  // and DATE appear together or not at all.
  if (!state.transaction_id.empty()) {
    status.push_back({"TRANSID", state.transaction_id});
    status.push_back({"DATE", state.paid_date});
  }
  return Replied(std::move(status));
}

// The reply, signed and then bent as told.
Answer Gateway::SignedAnswer(const Outcome& outcome, const std::vector<Fault>& faults, ordered_json& record) {
  std::string text;
  // Tested first because a refusal also carries an empty field list as its reply. The client gets
  // the code with an empty ERRMSG; the reason goes to the log.
  if (outcome.rejection) {
    const MessageFields refusal{{"ERROR", std::to_string(outcome.rejection->code)}, {"ERRMSG", ""}};
    record["reason"] = outcome.rejection->reason;
    record["reply"] = FieldsJson(refusal);
    record["error"] = outcome.rejection->code;
    text = ReplyText(refusal);
  } else if (const auto* fields = std::get_if<MessageFields>(&outcome.reply)) {
    record["reply"] = FieldsJson(*fields);
    // An empty reply is logged as -1, because it has no front field to read a code from.
    record["error"] = fields->empty() ? -1 : std::stoi(fields->front().value);
    text = ReplyText(*fields);
  } else {
    // The log gets a short label here instead of the whole XML.
    record["reply"] = "point information";
    record["error"] = 0;
    text = XmlReplyText(std::get<std::string>(outcome.reply));
  }
  Answer answer;
  answer.body = p_.signer.Sign(text, FindFault(faults, FaultKind::other_key) != nullptr);
  // BendDocument finds the end of the text by this length, so it must be the byte count of exactly
  // what was signed, after conversion to the reply's encoding.
  BendDocument(answer.body, text.size(), faults);
  // Replaces the signed document after the request has been carried out: a payment stands although
  // the client cannot read the reply, and the log keeps the reply it would have had.
  if (FindFault(faults, FaultKind::garbage)) {
    answer.content_type = "text/html";
    answer.body = "<html><body>Сервис временно недоступен</body></html>\r\n";
  }
  // Just a flag; the body stays whole here.
  answer.truncate = FindFault(faults, FaultKind::truncate) != nullptr;
  return answer;
}

Answer Gateway::ServeCatalog(const IncomingRequest& in) {
  ordered_json record;
  record["host"] = "catalog";
  record["method"] = in.method;
  record["path"] = in.path;
  const bool known = in.path == kOperatorsPath || in.path == kCategoryPath;
  // Refused before Take, so a wrong path or method uses up no catalog fault. HEAD gets the same
  // Answer as GET, body included.
  if (!known || (in.method != "GET" && in.method != "HEAD")) {
    const Answer answer = ErrorAnswer(known ? 405 : 404);
    record["status"] = answer.status;
    p_.log.Write(record);
    return answer;
  }
  const std::vector<Fault> faults = p_.faults.Take(Scope::catalog);
  record["faults"] = FaultsJson(faults);
  Answer answer;
  answer.content_type = "text/xml; charset=utf-8";
  // Among the faults that replace the file, not_found beats http_status and both beat garbage.
  // ErrorAnswer overwrites the whole answer, including the XML content type set above.
  if (FindFault(faults, FaultKind::not_found) || FindFault(faults, FaultKind::http_status)) {
    answer = ErrorAnswer(FindFault(faults, FaultKind::not_found)
                             ? 404
                             : FaultNumber(FindFault(faults, FaultKind::http_status), kDefaultHttpStatus));
  } else if (FindFault(faults, FaultKind::garbage)) {
    answer.content_type = "text/html";
    answer.body = "<html><body>Сервис временно недоступен</body></html>\r\n";
  } else {
    answer.body = in.path == kOperatorsPath ? p_.catalog.OperatorsText() : p_.catalog.CategoryText();
  }
  // Delay, chunking and truncation are set after the body is chosen, so they apply to error pages
  // and garbage as well as to the files.
  if (const Fault* slow = FindFault(faults, FaultKind::slow))
    answer.delay_seconds = FaultNumber(slow, kDefaultSlowSeconds);
  answer.chunked = FindFault(faults, FaultKind::no_content_length) != nullptr;
  answer.truncate = FindFault(faults, FaultKind::truncate) != nullptr;
  record["status"] = answer.status;
  // The size of the full body, even when the answer is marked for truncation.
  record["bytes"] = answer.body.size();
  p_.log.Write(record);
  return answer;
}

}  // namespace halcyra::emulator
