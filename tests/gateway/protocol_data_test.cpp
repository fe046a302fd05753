// The exchanges written down in tests/gateway/data, each run against the loopback gateway with a
// fixed clock, session seed and keys, so that the request's bytes are known in advance.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>

#include "tests/gateway/gateway_fixture.h"
#include "tests/gateway/protocol_case.h"

namespace halcyra::test {
namespace {

// 15.12.2026 12:00:00 UTC.
constexpr std::time_t kFixedNow = 1797336000;
constexpr uint32_t kSessionSeed = 20261215;

TParamsArray Params(const ProtocolCase& c) {
  TParamsArray params;
  for (const std::string& pair : c.Arguments("param")) {
    const size_t equals = pair.find('=');
    params.push_back({pair.substr(0, equals), equals == std::string::npos ? "" : pair.substr(equals + 1)});
  }
  return params;
}

TMoney Money(const ProtocolCase& c, const std::string& name) { return TMoney{std::stoll(c.Argument(name))}; }

std::string TemplateText(const TTemplate& t) {
  std::string fields;
  for (const TParam& field : t.Fields) fields += (fields.empty() ? "" : "|") + field.Key + ":" + field.Value;
  return t.Id + " " + t.ProviderId + " " + t.Name + " " + fields;
}

using Outputs = std::map<std::string, std::string>;

std::string WithoutSignature(std::string body) {
  constexpr std::string_view kOpen = "BEGIN+SIGNATURE", kClose = "END+SIGNATURE";
  const size_t open = body.find(kOpen);
  const size_t close = open == std::string::npos ? open : body.find(kClose, open);
  if (close == std::string::npos) return body;
  return body.replace(open, close + kClose.size() - open, "%SIGNATURE%");
}

class ProtocolDataTest : public GatewayTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    GatewayTest::SetUp();
    // DATE is local time: the same in every time zone the tests run in.
    zone_ = std::make_unique<ScopedEnvironment>("TZ", "UTC0");
    tzset();
    device->SetClock([] { return kFixedNow; });
    device->SetSessionSeed(kSessionSeed);
  }
  void TearDown() override {
    GatewayTest::TearDown();
    zone_.reset();
    tzset();
  }

  // Makes the call of the case; fills the outputs it gives.
  bool Call(const ProtocolCase& c, Outputs& out) {
    const std::string& verb = c.verb;
    if (verb == "enable") return device->Enable();
    if (verb == "point-info") {
      std::string name, address;
      const bool ok = device->GetPointInfo(name, address);
      out["name"] = name;
      out["address"] = address;
      return ok;
    }
    if (verb == "check") {
      std::string session = "stale";
      const bool ok =
          device->CheckPayment(c.Argument("provider"), Money(c, "sum"), Money(c, "sum-all"), Params(c), session);
      out["session"] = session;
      return ok;
    }
    if (verb == "payment") {
      std::string transaction = "stale";
      const bool ok = device->Payment(c.Argument("provider"), Money(c, "sum"), Money(c, "sum-all"), Params(c),
                                      c.Argument("session"), transaction);
      out["transaction"] = transaction;
      return ok;
    }
    if (verb == "status") {
      int32_t status = 0;
      const bool ok = device->GetTransactionStatus(c.Argument("provider"), c.Argument("session"), status);
      out["status"] = std::to_string(status);
      return ok;
    }
    if (verb == "add-template") {
      std::string id = "stale";
      const bool ok =
          device->AddTemplate(c.Argument("phone"), c.Argument("provider"), c.Argument("name"), Params(c), id);
      out["id"] = id;
      return ok;
    }
    if (verb == "delete-template") return device->DeleteTemplate(c.Argument("phone"), c.Argument("id"));
    if (verb == "templates") {
      TTemplatesArray list = {TTemplate{"stale", {}, "", ""}};
      const bool ok = device->GetTemplates(c.Argument("phone"), list);
      out["count"] = std::to_string(list.size());
      for (size_t i = 0; i < list.size(); ++i) out["template " + std::to_string(i)] = TemplateText(list[i]);
      return ok;
    }
    ADD_FAILURE() << c.name << ": unknown verb " << verb;
    return false;
  }

  // The last request at the case's path, after the calls of the set-up.
  void ExpectRequest(const ProtocolCase& c, size_t seenBefore) {
    const std::vector<SeenRequest> seen = Gateway().Seen();
    if (!c.expectsRequest) {
      EXPECT_EQ(seen.size(), seenBefore) << "a request went out";
      return;
    }
    ASSERT_EQ(seen.size(), seenBefore + 1) << "one request expected";
    const SeenRequest& request = seen.back();
    EXPECT_EQ(request.method + " " + request.path, c.requestLine);
    std::map<std::string, std::string> headers;
    for (auto [name, value] : c.headers) {
      if (const size_t at = value.find("%HOST%"); at != std::string::npos) value.replace(at, 6, Gateway().HostPort());
      if (value == "%LENGTH%") value = std::to_string(request.body.size());
      headers[name] = value;
    }
    EXPECT_EQ(request.headers, headers);
    EXPECT_EQ(MessageLines(RequestMessage(request)), c.message);
    // Written down once from a run and reviewed through the message above; a mismatch shows the
    // bytes of this run. The signature carries the time it was made: it is verified above, and
    // stands as %SIGNATURE% here.
    const std::string body = WithoutSignature(request.body);
    if (!c.hasBody) {
      ADD_FAILURE() << "no <body>; this run's:\n" << body.substr(0, body.size() - 2);
      return;
    }
    EXPECT_EQ(body, c.body + "\r\n");
  }

 private:
  std::unique_ptr<ScopedEnvironment> zone_;
};

TEST_P(ProtocolDataTest, RunsAsWritten) {
  const std::filesystem::path file = GetParam();
  const ProtocolCase c = ParseProtocolCase(file.stem().string(), ReadFile(file.string()));
  if (c.Has("test-mode")) device->SetTestMode(true);
  if (c.verb != "enable" && !c.Has("off")) EnableDevice();
  if (c.Has("catalog")) LoadTestCatalog();
  // After the switch-on, so that a case may answer the point information its own way.
  for (const auto& [path, lines] : c.replies) Gateway().On(path, Answer(lines));
  const size_t seenBefore = Gateway().Seen().size();

  Outputs out;
  const bool ok = Call(c, out);

  ExpectRequest(c, seenBefore);
  EXPECT_EQ(ok ? "true" : "false", c.result.at("ok"));
  for (const auto& [name, value] : c.result) {
    if (name == "ok") continue;
    if (name == "description") {
      EXPECT_EQ(device->LastResultDescription(), value);
    } else {
      EXPECT_EQ(out[name], value) << name;
    }
  }
}

std::string CaseName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = std::filesystem::path(info.param).stem().string();
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return "n" + name;
}

INSTANTIATE_TEST_SUITE_P(Files, ProtocolDataTest, ::testing::ValuesIn(ProtocolCaseFiles(GATEWAY_TEST_DATA)), CaseName);

}  // namespace
}  // namespace halcyra::test
