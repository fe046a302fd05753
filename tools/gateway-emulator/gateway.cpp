#include "tools/gateway-emulator/gateway.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <variant>

#include "platform/text/ansi_text.h"

namespace halcyra::emulator {
namespace {

using nlohmann::ordered_json;

constexpr int kInjectedErrorDefault = 30;
constexpr int kDefaultSlowSeconds = 45;
constexpr int kDefaultHttpStatus = 500;

const char* KindName(TSvcMethod kind) {
  switch (kind) {
    case TSvcMethod::check: return "check";
    case TSvcMethod::payment: return "payment";
    case TSvcMethod::status: return "status";
  }
  return "?";
}

Scope KindScope(TSvcMethod kind) {
  switch (kind) {
    case TSvcMethod::check: return Scope::check;
    case TSvcMethod::payment: return Scope::payment;
    case TSvcMethod::status: return Scope::status;
  }
  return Scope::gateway;
}

const Fault* FindFault(const std::vector<Fault>& faults, FaultKind kind) {
  for (const auto& fault : faults) {
    if (fault.kind == kind) return &fault;
  }
  return nullptr;
}

int FaultNumber(const Fault* fault, int fallback) {
  if (!fault || fault->value.empty()) return fallback;
  try {
    return std::stoi(fault->value);
  } catch (const std::exception&) {
    return fallback;
  }
}

std::string ErrorPage(int status) {
  return "<html><head><title>" + std::to_string(status) + "</title></head><body><h1>Error " +
         std::to_string(status) + "</h1><p>The server could not complete the request.</p></body></html>\r\n";
}

bool Digits(const std::string& text, size_t min, size_t max) {
  return text.size() >= min && text.size() <= max &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

ordered_json FieldsJson(const MessageFields& fields) {
  ordered_json list = ordered_json::array();
  for (const auto& field : fields) list.push_back({field.name, field.value});
  return list;
}

MessageFields Refusal(const Rejection& rejection) {
  return {{"ERROR", std::to_string(rejection.code)}, {"ERRMSG", ""}};
}

// The names after the base fields must be exactly `names` (the last `optional_tail` may be
// left out).
std::optional<Rejection> ExpectNames(const MessageFields& fields, std::initializer_list<const char*> names,
                                     size_t optional_tail = 0) {
  const size_t base = 6;
  const size_t sent = fields.size() - base;
  if (sent > names.size() || sent + optional_tail < names.size()) {
    return Rejection{10, "expected " + std::to_string(names.size()) + " fields after the base fields, got " +
                             std::to_string(sent)};
  }
  size_t i = base;
  for (const char* name : names) {
    if (i == fields.size()) break;
    if (fields[i].name != name) return Rejection{10, "field " + std::to_string(i + 1) + " should be " + name};
    ++i;
  }
  return std::nullopt;
}

bool ProviderAllowed(const TServiceProvider& provider, PointInfo& point) {
  if (point.Allows(provider.FCid)) return true;
  return std::any_of(provider.FTTList.begin(), provider.FTTList.end(), [&](int n) { return point.Allows(n); });
}

// The document faults: they bend the signed reply after signing.
void BendDocument(std::string& document, size_t text_length, const std::vector<Fault>& faults) {
  const size_t begin = document.find("\r\nBEGIN\r\n");
  if (begin == std::string::npos) return;
  const size_t text_start = begin + 9;
  if (FindFault(faults, FaultKind::bad_signature) && text_length > 0) {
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
  if (FindFault(faults, FaultKind::no_begin)) document.erase(begin + 2, 7);
}

}  // namespace

Answer Gateway::Serve(const IncomingRequest& in) {
  ordered_json record;
  record["host"] = "gateway";
  record["method"] = in.method;
  record["path"] = in.path;
  Answer answer;
  try {
    // Where the request goes.
    Scope scope = Scope::gateway;
    std::string endpoint;
    std::vector<ProviderRoute> routes;
    if (in.path == kTemplatesPath || in.path == kTemplatesDemoPath) {
      scope = Scope::templates;
      endpoint = in.path == kTemplatesPath ? "templates" : "templates-demo";
    } else if (in.path == kPointInfoPath || in.path == kPointInfoDemoPath) {
      scope = Scope::point_info;
      endpoint = in.path == kPointInfoPath ? "point-info" : "point-info-demo";
    } else if (routes = p_.catalog.Route(in.path); !routes.empty()) {
      scope = KindScope(routes[0].kind);
      endpoint = KindName(routes[0].kind);
    }
    record["endpoint"] = endpoint.empty() ? ordered_json() : ordered_json(endpoint);
    if (endpoint.empty() || in.method != "POST") {
      answer.status = endpoint.empty() ? 404 : 405;
      answer.content_type = "text/html";
      answer.body = ErrorPage(answer.status);
      record["status"] = answer.status;
      p_.log.Write(record);
      return answer;
    }

    const std::vector<Fault> faults = p_.faults.Take(scope);
    ordered_json fault_list = ordered_json::array();
    for (const auto& fault : faults) fault_list.push_back(fault.Text());
    record["faults"] = fault_list;
    if (const Fault* slow = FindFault(faults, FaultKind::slow)) {
      answer.delay_seconds = FaultNumber(slow, kDefaultSlowSeconds);
    }
    if (const Fault* status = FindFault(faults, FaultKind::http_status)) {
      answer.status = FaultNumber(status, kDefaultHttpStatus);
      answer.content_type = "text/html";
      answer.body = ErrorPage(answer.status);
      record["status"] = answer.status;
      p_.log.Write(record);
      return answer;
    }
    record["user_agent"] = in.user_agent;

    // The request's form and signature.
    std::variant<MessageFields, std::string> reply;  // fields, or the point information's XML
    std::string verification = "not checked";
    std::optional<Rejection> rejection;
    std::optional<MessageFields> fields;
    std::string reason;
    if (!in.content_type.starts_with("application/x-www-form-urlencoded")) {
      rejection = Rejection{10, "Content-Type is '" + in.content_type + "'"};
    } else if (auto document = InputMessage(in.body, reason); !document) {
      rejection = Rejection{10, reason};
    } else {
      std::string text;
      const int verified = p_.signer.Verify(*document, text);
      verification = verified == 0 ? "ok" : "failed (" + std::to_string(verified) + ")";
      if (verified != 0) {
        rejection = Rejection{6, "the request's signature does not verify with the point's key"};
      } else if (fields = ParseMessageText(text, reason); !fields) {
        rejection = Rejection{10, reason};
      } else {
        record["fields"] = FieldsJson(*fields);
        rejection = CheckBaseFields(*fields, p_.codes, p_.signer.own_serial());
      }
    }
    record["verification"] = verification;

    const Fault* injected_error = FindFault(faults, FaultKind::error);
    const Fault* injected_text = FindFault(faults, FaultKind::errmsg);
    if (!injected_text) injected_text = FindFault(faults, FaultKind::errmsg_raw);
    if (injected_error || injected_text) {
      // Told to fail: nothing is carried out.
      const int code = FaultNumber(injected_error, kInjectedErrorDefault);
      std::string message;
      if (injected_text) {
        message = injected_text->kind == FaultKind::errmsg ? FormEncode(ToAnsi(injected_text->value).bytes())
                                                           : injected_text->value;
      }
      reply = MessageFields{{"ERROR", std::to_string(code)}, {"ERRMSG", message}};
      rejection.reset();
      record["reason"] = "injected";
    } else if (rejection) {
      reply = Refusal(*rejection);
    } else if (scope == Scope::point_info) {
      if (fields->size() != 6) rejection = Rejection{10, "point information takes the base fields alone"};
      else reply = p_.point_info.ReplyXml();
    } else if (scope == Scope::templates) {
      const std::string cmd = FieldValue(*fields, "CMD");
      const std::string phone = FieldValue(*fields, "CARDHOLDER_PHONE");
      if (cmd == "ADD") {
        rejection = ExpectNames(*fields, {"CMD", "CARD_NUMBER", "PROVIDER_ID", "TEMPLATE_NAME", "CARDHOLDER_PHONE", "FIELDS"}, 1);
        const std::string provider_id = FieldValue(*fields, "PROVIDER_ID");
        if (rejection) {
        } else if (FieldValue(*fields, "CARD_NUMBER") != "NEW") {
          rejection = Rejection{10, "CARD_NUMBER of a new template must be NEW"};
        } else if (!Digits(provider_id, 1, 18) || !p_.catalog.Providers().GetProvider(provider_id)) {
          rejection = Rejection{164, "no provider " + provider_id};
        } else if (FieldValue(*fields, "TEMPLATE_NAME").empty()) {
          rejection = Rejection{10, "TEMPLATE_NAME is empty"};
        } else if (!Digits(phone, 10, 11)) {
          rejection = Rejection{8, "CARDHOLDER_PHONE '" + phone + "' is not 10 or 11 digits"};
        } else {
          const std::string id = p_.templates.Add(phone, std::stoll(provider_id), FieldValue(*fields, "TEMPLATE_NAME"),
                                                  FieldValue(*fields, "FIELDS"));
          reply = MessageFields{{"ERROR", "0"}, {"ERRMSG", ""}, {"CARD_NUMBER", id}};
        }
      } else if (cmd == "DELETE_CARD") {
        rejection = ExpectNames(*fields, {"CMD", "CARD_NUMBER", "CARDHOLDER_PHONE"});
        if (rejection) {
        } else if (!Digits(phone, 10, 11)) {
          rejection = Rejection{8, "CARDHOLDER_PHONE '" + phone + "' is not 10 or 11 digits"};
        } else if (!p_.templates.Delete(phone, FieldValue(*fields, "CARD_NUMBER"))) {
          rejection = Rejection{51, "no template " + FieldValue(*fields, "CARD_NUMBER") + " for " + phone};
        } else {
          reply = MessageFields{{"ERROR", "0"}, {"ERRMSG", ""}};
        }
      } else if (cmd == "GET_TEMPLATES_BY_CARDHOLDER_PHONE") {
        rejection = ExpectNames(*fields, {"CMD", "CARDHOLDER_PHONE"});
        if (rejection) {
        } else if (!Digits(phone, 10, 11)) {
          rejection = Rejection{8, "CARDHOLDER_PHONE '" + phone + "' is not 10 or 11 digits"};
        } else {
          reply = MessageFields{{"ERROR", "0"}, {"ERRMSG", ""},
                                {"PAY_TEMPLATES", TemplateStore::ListText(p_.templates.List(phone))}};
        }
      } else {
        rejection = Rejection{10, "unknown CMD '" + cmd + "'"};
      }
    } else {
      // A provider request: the first route whose provider takes it.
      const std::string session = FieldValue(*fields, "SESSION");
      const ProviderRoute* route = nullptr;
      ProviderRequest request;
      for (const auto& candidate : routes) {
        ProviderRequest attempt;
        auto problem = CheckProviderRequest(*candidate.provider, candidate.kind, *fields, attempt);
        if (!route || !problem) {
          route = &candidate;
          request = std::move(attempt);
          rejection = std::move(problem);
        }
        if (!rejection) break;
      }
      const TServiceProvider& provider = *route->provider;
      record["provider"] = provider.FId;
      if (!rejection && route->kind != TSvcMethod::status && !ProviderAllowed(provider, p_.point_info)) {
        rejection = Rejection{45, "the point's access string does not allow provider " + provider.FId};
      }
      if (!rejection && route->kind == TSvcMethod::check) {
        rejection = p_.sessions.Check(session, provider, request);
        if (!rejection) reply = MessageFields{{"ERROR", "0"}, {"ERRMSG", ""}, {"SESSION", session}, {"DATE", GatewayDate()}};
      } else if (!rejection && route->kind == TSvcMethod::payment) {
        std::string transaction, date;
        rejection = p_.sessions.Pay(session, provider, request, transaction, date);
        if (!rejection) {
          reply = MessageFields{{"ERROR", "0"}, {"ERRMSG", ""}, {"SESSION", session}, {"TRANSID", transaction},
                                {"DATE", date}};
        }
      } else if (!rejection) {
        PaymentSession state;
        rejection = p_.sessions.Status(session, provider, state);
        if (!rejection) {
          MessageFields status{{"ERROR", "0"}, {"ERRMSG", ""}, {"SESSION", session}, {"RESULT", std::to_string(state.state)}};
          if (!state.transaction_id.empty()) {
            status.push_back({"TRANSID", state.transaction_id});
            status.push_back({"DATE", state.paid_date});
          }
          reply = std::move(status);
        }
      }
    }
    if (rejection) {
      reply = Refusal(*rejection);
      record["reason"] = rejection->reason;
    }

    // The reply, signed and then bent as told.
    std::string text;
    if (const auto* reply_fields = std::get_if<MessageFields>(&reply)) {
      record["reply"] = FieldsJson(*reply_fields);
      record["error"] = reply_fields->empty() ? -1 : std::stoi(reply_fields->front().value);
      text = ReplyText(*reply_fields);
    } else {
      std::string xml = std::get<std::string>(reply);
      record["reply"] = "point information";
      record["error"] = 0;
      std::string crlf;
      for (char c : xml) {
        if (c == '\n') crlf += '\r';
        crlf += c;
      }
      text = ToAnsi(crlf).bytes();
    }
    answer.body = p_.signer.Sign(text, FindFault(faults, FaultKind::other_key) != nullptr);
    BendDocument(answer.body, text.size(), faults);
    if (FindFault(faults, FaultKind::garbage)) {
      answer.content_type = "text/html";
      answer.body = "<html><body>Сервис временно недоступен</body></html>\r\n";
    }
    answer.truncate = FindFault(faults, FaultKind::truncate) != nullptr;
    record["status"] = answer.status;
  } catch (const std::exception& error) {
    answer = Answer{};
    answer.status = 500;
    answer.content_type = "text/html";
    answer.body = ErrorPage(500);
    record["status"] = 500;
    record["internal_error"] = error.what();
  }
  p_.log.Write(record);
  return answer;
}

Answer Gateway::ServeCatalog(const IncomingRequest& in) {
  ordered_json record;
  record["host"] = "catalog";
  record["method"] = in.method;
  record["path"] = in.path;
  Answer answer;
  answer.content_type = "text/xml; charset=utf-8";
  const bool known = in.path == kOperatorsPath || in.path == kCategoryPath;
  if (!known || (in.method != "GET" && in.method != "HEAD")) {
    answer.status = known ? 405 : 404;
    answer.content_type = "text/html";
    answer.body = ErrorPage(answer.status);
    record["status"] = answer.status;
    p_.log.Write(record);
    return answer;
  }
  const std::vector<Fault> faults = p_.faults.Take(Scope::catalog);
  ordered_json fault_list = ordered_json::array();
  for (const auto& fault : faults) fault_list.push_back(fault.Text());
  record["faults"] = fault_list;
  if (const Fault* slow = FindFault(faults, FaultKind::slow)) answer.delay_seconds = FaultNumber(slow, kDefaultSlowSeconds);
  if (FindFault(faults, FaultKind::not_found) || FindFault(faults, FaultKind::http_status)) {
    answer.status = FindFault(faults, FaultKind::not_found) ? 404 : FaultNumber(FindFault(faults, FaultKind::http_status), kDefaultHttpStatus);
    answer.content_type = "text/html";
    answer.body = ErrorPage(answer.status);
  } else if (FindFault(faults, FaultKind::garbage)) {
    answer.content_type = "text/html";
    answer.body = "<html><body>Сервис временно недоступен</body></html>\r\n";
  } else {
    answer.body = in.path == kOperatorsPath ? p_.catalog.OperatorsText() : p_.catalog.CategoryText();
  }
  answer.chunked = FindFault(faults, FaultKind::no_content_length) != nullptr;
  answer.truncate = FindFault(faults, FaultKind::truncate) != nullptr;
  record["status"] = answer.status;
  record["bytes"] = answer.body.size();
  p_.log.Write(record);
  return answer;
}

}  // namespace halcyra::emulator
