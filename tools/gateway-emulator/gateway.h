#pragma once
// The gateway itself, free of any server: a request as it arrived (path, headers, body) in,
// the HTTP answer out. Routing, the strict form checks, the endpoints' work, the faults that
// bend the answer and the log record all happen here.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/gateway-emulator/catalog.h"
#include "tools/gateway-emulator/faults.h"
#include "tools/gateway-emulator/point_info.h"
#include "tools/gateway-emulator/request_check.h"
#include "tools/gateway-emulator/request_log.h"
#include "tools/gateway-emulator/sessions.h"
#include "tools/gateway-emulator/signing.h"
#include "tools/gateway-emulator/templates.h"

namespace halcyra::emulator {

// Fixed endpoints of the template and point-information services (production and test).
inline constexpr char kTemplatesPath[] = "/cgi-bin/halcychange/index.cgi";
inline constexpr char kTemplatesDemoPath[] = "/cgi-bin/halcychange/index_ru_demo.cgi";
inline constexpr char kPointInfoPath[] = "/cgi-bin/get_point_info/get_point_info.cgi/pi";
inline constexpr char kPointInfoDemoPath[] = "/cgi-bin/get_point_info/get_point_info.cgi";

struct IncomingRequest {
  std::string method;
  std::string path;
  std::string content_type;
  std::string user_agent;
  std::string body;
};

struct Answer {
  int status = 200;
  std::string content_type = "text/plain; charset=windows-1251";
  std::string body;
  int delay_seconds = 0;  // wait this long before answering
  bool truncate = false;  // announce the whole body, send half, close
  bool chunked = false;   // no Content-Length
};

struct GatewayParts {
  Signer& signer;
  const Catalog& catalog;
  PointInfo& point_info;
  SessionStore& sessions;
  TemplateStore& templates;
  FaultBoard& faults;
  RequestLog& log;
  PointCodes codes;
};

// What an endpoint answers: reply fields, or the point information's XML; or a refusal.
struct Outcome {
  std::variant<MessageFields, std::string> reply;
  std::optional<Rejection> rejection;
};

class Gateway {
 public:
  explicit Gateway(GatewayParts parts) : p_(std::move(parts)) {}

  // A request to the HTTPS side. Never throws: whatever arrives gets an answer.
  Answer Serve(const IncomingRequest& request);
  // A request to the plain-HTTP catalog host.
  Answer ServeCatalog(const IncomingRequest& request);

 private:
  struct Target;
  Target Locate(const std::string& path) const;
  Answer ServeLocated(const IncomingRequest& in, const Target& target, nlohmann::ordered_json& record);
  // The request's form, signature and base fields: the fields, or why they are refused.
  std::optional<Rejection> ReadRequest(const IncomingRequest& in, MessageFields& fields,
                                       nlohmann::ordered_json& record);
  Outcome Carry(const Target& target, const MessageFields& fields, nlohmann::ordered_json& record);
  Outcome PointInformation(const MessageFields& fields);
  Outcome Templates(const MessageFields& fields);
  Outcome AddTemplate(const MessageFields& fields);
  Outcome DeleteTemplate(const MessageFields& fields);
  Outcome ListTemplates(const MessageFields& fields);
  Outcome ServeProviderRequest(const std::vector<ProviderRoute>& routes, const MessageFields& fields,
                               nlohmann::ordered_json& record);
  Outcome CarryProviderRequest(const ProviderRoute& route, const std::string& session, const ProviderRequest& request);
  Answer SignedAnswer(const Outcome& outcome, const std::vector<Fault>& faults, nlohmann::ordered_json& record);

  GatewayParts p_;
};

}  // namespace halcyra::emulator
