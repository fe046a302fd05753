// The running emulator over HTTPS and HTTP: sales and sessions, templates, point information,
// the catalog, the strict form checks, every fault, the request log and the command line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>

#include <openssl/pem.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <fstream>
#include <sstream>
#include <memory>
#include <thread>

#include "platform/text/ansi_text.h"
#include "tests/gateway_emulator/emulator_fixture.h"
#include "tests/support/port_sharing.h"
#include "tests/support/temp_folder.h"
#include "tools/gateway-emulator/request_check.h"
#include "tools/gateway-emulator/signing.h"
#include "tools/gateway-emulator/tls.h"

namespace halcyra::emulator::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The number in a payment path selects the provider. These three share 101, so a session opened by
// the check can be paid and asked about through the others.
constexpr char kCheck[] = "/cgi-bin/pay/101/check.cgi";
constexpr char kPay[] = "/cgi-bin/pay/101/pay.cgi";
constexpr char kStatus[] = "/cgi-bin/pay/101/status.cgi";
constexpr char kTemplates[] = "/cgi-bin/halcychange/index.cgi";
constexpr char kPointInfo[] = "/cgi-bin/get_point_info/get_point_info.cgi/pi";
constexpr char kPointInfoDemo[] = "/cgi-bin/get_point_info/get_point_info.cgi";
// Handed to the emulator at its start and slept out by the sale test. It has to be long enough for
// a status request right after the payment to find the sale still running.
constexpr int kSettleSeconds = 2;

// Six base fields come before these, so AMOUNT lands at index 6, AMOUNT_ALL at 7 and NUMBER at 8.
// The form checks replace fields by those positions; a new order here would make them hit the
// wrong field.
MessageFields TopUp(const std::string& amount, const std::string& amount_all, const std::string& phone) {
  return {{"AMOUNT", amount}, {"AMOUNT_ALL", amount_all}, {"NUMBER", phone}, {"PAY_TOOL", "0"}};
}

// One process serves the whole suite, so sessions, templates, point information and the log carry
// over from test to test. Faults are cleared before each test; sales stay apart by using new
// session numbers.
class EmulatorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    emulator_ = new EmulatorProcess({"--settle-seconds", std::to_string(kSettleSeconds)});
  }
  static void TearDownTestSuite() {
    delete emulator_;
    emulator_ = nullptr;
  }
  void SetUp() override {
    // A failed ASSERT here skips the test body, so an emulator lost earlier shows up as that and
    // not as a row of connection errors.
    ASSERT_TRUE(emulator_->Alive());
    // Some tests leave a fault without a count in force, such as "http-status" or
    // "slow@catalog=1"; it would otherwise spoil the replies of the next test.
    emulator_->ClearFaults();
  }
  void TearDown() override {
    // Whatever a test sent, the emulator is still there.
    EXPECT_TRUE(emulator_->Alive());
  }

  // The default argument is evaluated at every call, so leaving the session out gives a new one
  // each time. Requests that belong to one sale must pass theirs.
  static Reply Send(const std::string& path, const MessageFields& more,
                    const std::string& session = EmulatorProcess::NewSession()) {
    return emulator_->Post(path, emulator_->Message(session, more));
  }
  // Runs a successful check in a new session and returns its number, ready for a payment. It uses
  // EXPECT because ASSERT cannot stand in a function that returns a value; after a failed check
  // the caller still gets the number and goes on.
  static std::string CheckedSession(const MessageFields& more) {
    const std::string session = EmulatorProcess::NewSession();
    const Reply reply = Send(kCheck, more, session);
    EXPECT_EQ(reply.Field("ERROR"), "0");
    return session;
  }

  static EmulatorProcess* emulator_;
};

EmulatorProcess* EmulatorTest::emulator_ = nullptr;

TEST_F(EmulatorTest, ReadyFileNamesPortsCertificateAndEnvironment) {
  // The expected addresses are built from the two ports, so the test holds whichever ports the
  // emulator took.
  const auto& ready = emulator_->ready();
  const std::string gateway = "127.0.0.1:" + std::to_string(emulator_->https_port());
  const std::string plain = "127.0.0.1:" + std::to_string(emulator_->http_port());
  EXPECT_GT(emulator_->https_port(), 0);
  EXPECT_GT(emulator_->http_port(), 0);
  EXPECT_EQ(ready["gateway_origin"], "https://" + gateway);
  EXPECT_EQ(ready["gateway_key_serial"], kGatewaySerial);
  EXPECT_EQ(ready["point_key_serial"], kPointSerial);
  EXPECT_EQ(ready["environment"]["HALCYRA_POINT_INFO_HOST"], gateway);
  EXPECT_EQ(ready["environment"]["HALCYRA_TEMPLATE_HOST"], gateway);
  EXPECT_EQ(ready["environment"]["HALCYRA_DEMO_HOST"], gateway);
  // The driver fetches the catalog over HTTPS from the gateway's listener.
  EXPECT_EQ(ready["catalog_host"], gateway);
  EXPECT_EQ(ready["plain_catalog_host"], plain);
  EXPECT_EQ(ready["environment"]["HALCYRA_CATALOG_HOST"], gateway);
  // A client trusts the gateway by loading the emulator's certificate as its CA bundle, so both
  // entries must name the same file.
  EXPECT_EQ(ready["environment"]["HALCYRA_CA_BUNDLE"], ready["certificate"]);
}

// The local addresses the kernel lists for TCP sockets listening on `port` (hex, as in
// /proc/net/tcp and tcp6).
std::vector<std::string> ListeningAddresses(int port) {
  std::vector<std::string> addresses;
  char wanted[8];
  // The kernel's tables print a port as four upper-case hex digits: 8443 is looked for as "20FB".
  // The largest port, 65535, gives "FFFF", so the buffer has room to spare.
  std::snprintf(wanted, sizeof wanted, "%04X", port);
  // Both tables are read because an IPv6 socket is listed in the second one only, and one bound to
  // all addresses could take IPv4 connections too.
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the column titles
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      const size_t colon = local.rfind(':');
      // State 0A is a listening socket. Established connections on the same local port have other
      // states and are passed over.
      if (state == "0A" && colon != std::string::npos && local.substr(colon + 1) == wanted) {
        addresses.push_back(local.substr(0, colon));
      }
    }
  }
  return addresses;
}

// The control interface is unauthenticated: both ports must be out of other machines' reach.
TEST_F(EmulatorTest, BothPortsListenOnLoopbackOnly) {
  for (const int port : {emulator_->https_port(), emulator_->http_port()}) {
    const auto addresses = ListeningAddresses(port);
    // Without this an empty list would skip the loop below and the test would pass with nothing
    // checked.
    ASSERT_FALSE(addresses.empty()) << port;
    // The table prints the address as one 32-bit number, so on a little-endian machine the bytes
    // 7F 00 00 01 read 0100007F. An entry from the IPv6 table is 32 digits long and fails the
    // comparison, as it should.
    for (const auto& address : addresses) EXPECT_EQ(address, "0100007F") << port;  // 127.0.0.1
  }
}

// Tests run side by side: a port the emulator listens on, or takes again after "refuse", must not
// be shared with another test's server (each connection would reach either of them).
TEST_F(EmulatorTest, NoOtherListenerJoinsItsPorts) {
  for (const int port : {emulator_->https_port(), emulator_->http_port()}) {
    // EADDRINUSE is the wanted outcome: the attempt to listen on the same port as well has to
    // fail.
    EXPECT_EQ(test::JoinListeningError(port), EADDRINUSE) << port;
  }
  // "refuse" closes the HTTPS port and clearing it opens the port again. That second bind must be
  // as exclusive as the first, hence the repeated check.
  emulator_->Fault("refuse");
  emulator_->ClearFaults();
  EXPECT_EQ(test::JoinListeningError(emulator_->https_port()), EADDRINUSE);
}

// One session is followed through RESULT 1 after the check, 3 right after the payment and 7 once
// the settling time is over. The status requests in between must not change the state themselves.
TEST_F(EmulatorTest, SaleRunsCheckPaymentAndStatusThroughTheStates) {
  const std::string session = EmulatorProcess::NewSession();
  const Reply check = Send(kCheck, TopUp("150", "152.5", "9161234567"), session);
  ASSERT_EQ(check.http.status, 200) << check.http.error;
  EXPECT_EQ(check.verified, 0);
  EXPECT_EQ(check.Field("ERROR"), "0");
  EXPECT_EQ(check.Field("SESSION"), session);

  // Status requests carry zero amounts although the sale is for 150: amounts are compared on the
  // payment, not here.
  const Reply checked = Send(kStatus, {{"AMOUNT", "0"}, {"AMOUNT_ALL", "0"}}, session);
  EXPECT_EQ(checked.Field("RESULT"), "1");

  const Reply payment = Send(kPay, TopUp("150", "152.5", "9161234567"), session);
  EXPECT_EQ(payment.verified, 0);
  EXPECT_EQ(payment.Field("ERROR"), "0");
  EXPECT_EQ(payment.Field("SESSION"), session);
  EXPECT_EQ(payment.Field("TRANSID").size(), 10u);
  EXPECT_TRUE(ValidDate(payment.Field("DATE")));

  const Reply running = Send(kStatus, {{"AMOUNT", "0"}, {"AMOUNT_ALL", "0"}}, session);
  EXPECT_EQ(running.verified, 0);
  EXPECT_EQ(running.Field("RESULT"), "3");
  // The number given out with the payment must stay with the session, so a client that lost the
  // payment's reply can still learn it.
  EXPECT_EQ(running.Field("TRANSID"), payment.Field("TRANSID"));

  // Waits 2300 ms in all: the settling time of 2 seconds and 300 ms of margin, so the status is
  // not asked right on the boundary.
  std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds) + std::chrono::milliseconds(300));
  const Reply done = Send(kStatus, {{"AMOUNT", "0"}, {"AMOUNT_ALL", "0"}}, session);
  EXPECT_EQ(done.Field("RESULT"), "7");

  const auto sessions = nlohmann::json::parse(emulator_->Control("GET", "/control/sessions").body);
  bool listed = false;
  // The list also holds sessions of other tests, so it is searched for this one. The control
  // interface gives the result as a number, while the gateway's reply gives it as text.
  for (const auto& entry : sessions) listed = listed || (entry["session"] == session && entry["result"] == 7);
  EXPECT_TRUE(listed);
}

TEST_F(EmulatorTest, SessionRulesAnswerWithTheirCodes) {
  const auto top_up = TopUp("100", "100", "9161234567");
  // With same_session false the payment goes out in a new session that no check has opened. In the
  // other rows the check was for 100, 100 and 9161234567, and the payment departs from it.
  struct Case {
    const char* why;
    MessageFields payment;
    bool same_session;
    int code;
  } const cases[] = {
      {"payment in an unknown session", top_up, false, 11},
      {"payment of another amount", TopUp("101", "101", "9161234567"), true, 18},
      {"payment of another full amount", TopUp("100", "105", "9161234567"), true, 85},
      {"payment to another phone", TopUp("100", "100", "9169999999"), true, 17},
  };
  for (const auto& c : cases) {
    // Every row gets its own session, so one refused payment cannot influence the next row. The
    // row with 101 and 101 differs in both amounts and expects 18, not 85: the mismatch of AMOUNT
    // is the one reported.
    const std::string session = c.same_session ? CheckedSession(top_up) : EmulatorProcess::NewSession();
    const Reply reply = Send(kPay, c.payment, session);
    EXPECT_EQ(reply.verified, 0) << c.why;
    EXPECT_EQ(reply.Field("ERROR"), std::to_string(c.code)) << c.why;
  }

  // The order of the next lines matters: the helper's check opens the session, a second check is
  // refused with 1, the first payment passes with 0 and the second is refused with 36.
  const std::string session = CheckedSession(top_up);
  EXPECT_EQ(Send(kCheck, top_up, session).Field("ERROR"), "1");  // the session exists
  EXPECT_EQ(Send(kPay, top_up, session).Field("ERROR"), "0");
  EXPECT_EQ(Send(kPay, top_up, session).Field("ERROR"), "36");  // paid already
  // The session belongs to provider 101, so asking for it through 301 is refused with 37, though
  // the session itself is known.
  EXPECT_EQ(Send("/cgi-bin/pay/301/status.cgi", {{"AMOUNT", "0"}, {"AMOUNT_ALL", "0"}}, session).Field("ERROR"), "37");
  // No session is passed, so Send draws a new one that the emulator has never seen.
  EXPECT_EQ(Send(kStatus, {{"AMOUNT", "0"}, {"AMOUNT_ALL", "0"}}).Field("ERROR"), "11");
  // The account on a check differs from the payment's: another account.
  const MessageFields water = {{"AMOUNT", "700"}, {"AMOUNT_ALL", "700"}, {"ACCOUNT", "123456"}, {"SERVICE", "HVS"}};
  const std::string water_session = EmulatorProcess::NewSession();
  // This check has to pass first: in an unknown session the payment below would get 11 and the
  // accounts would never be compared.
  EXPECT_EQ(Send("/cgi-bin/pay/202/check.cgi", water, water_session).Field("ERROR"), "0");
  EXPECT_EQ(Send("/cgi-bin/pay/202/pay.cgi",
                 {{"AMOUNT", "700"}, {"AMOUNT_ALL", "700"}, {"ACCOUNT", "654321"}, {"SERVICE", "HVS"}}, water_session)
                .Field("ERROR"),
            "19");
}

TEST_F(EmulatorTest, ProviderOutsideTheAccessStringIsRefused) {
  // The refusal is due at the check already, before any payment is sent.
  EXPECT_EQ(Send("/cgi-bin/pay/302/check.cgi", {{"AMOUNT", "500"}, {"AMOUNT_ALL", "500"}, {"ACCOUNT", "123456"}})
                .Field("ERROR"),
            "45");
}

TEST_F(EmulatorTest, RequestFormChecksAnswerWithGatewayCodes) {
  // Each row starts from a correct request and replaces the field at `index`: 0 to 5 are the base
  // fields, 6 is AMOUNT and 8 is NUMBER. The code then points to that one change.
  struct Case {
    const char* why;
    size_t index;
    MessageField replacement;
    int code;
  } const cases[] = {
      {"sub-dealer", 0, {"SD", "9999"}, 2},
      {"access point", 1, {"AP", "9999"}, 3},
      {"operator", 2, {"OP", "9999"}, 4},
      {"date format", 3, {"DATE", "2026-01-01 10:00:00"}, 10},
      {"session format", 4, {"SESSION", "12345"}, 5},
      {"accepted key", 5, {"ACCEPT_KEYS", "1"}, 10},
      {"base field order", 0, {"AP", kAp}, 10},
      {"amount form", 6, {"AMOUNT", "100.00"}, 7},
      {"phone", 8, {"NUMBER", "91612345"}, 8},
  };
  for (const auto& c : cases) {
    MessageFields fields = emulator_->Message(EmulatorProcess::NewSession(), TopUp("100", "100", "9161234567"));
    // Name and value are both replaced. Index 0 shows the difference: SD with a wrong value gets
    // 2, whereas AP standing in SD's place gets 10, because the base fields have a fixed order.
    fields[c.index] = c.replacement;
    const Reply reply = emulator_->Post(kCheck, fields);
    EXPECT_EQ(reply.verified, 0) << c.why;
    EXPECT_EQ(reply.Field("ERROR"), std::to_string(c.code)) << c.why;
    EXPECT_EQ(reply.Field("ERRMSG"), "") << c.why;
  }
}

TEST_F(EmulatorTest, RequestSignedWithAnotherKeyIsAnsweredWithError6) {
  std::string dir = emulator_->dir();
  // The false key carries the point's own serial, so the serial cannot give it away; the signature
  // has to.
  MakeKeyFiles(kPointSerial, "IMPOSTOR", 512, dir + "/impostor.key", "", dir + "/impostor-public.key");
  CryptKeyHandle impostor{};
  {
    std::lock_guard lock(VeskLock());
    ASSERT_EQ(Crypt_OpenSecretKeyFromFile(CRYPT_ENGINE_SOFTWARE, (dir + "/impostor.key").c_str(), "", &impostor), 0);
  }
  // Post signs with this key instead of the point's, so the key must stay open until the call has
  // returned.
  const Reply reply = emulator_->Post(
      kCheck, emulator_->Message(EmulatorProcess::NewSession(), TopUp("100", "100", "9161234567")), &impostor);
  {
    std::lock_guard lock(VeskLock());
    Crypt_CloseKey(&impostor);
  }
  // The refusal itself is signed by the gateway and must verify like any other reply.
  EXPECT_EQ(reply.verified, 0);
  EXPECT_EQ(reply.Field("ERROR"), "6");
}

TEST_F(EmulatorTest, MalformedBodiesAreAnsweredNeverCrashIt) {
  const std::string form = "application/x-www-form-urlencoded";
  // Code 10 is for a body that does not yield an inputmessage form field; 6 is for one that does,
  // but whose text is not a signed document. The large row is 13 + 8000 = 8013 bytes, just under
  // the 8 KiB limit, so it still reaches the gateway.
  struct Case {
    const char* why;
    // A std::string because one row holds a NUL byte. That row gives its length, 13 characters of
    // "inputmessage=" and 3 more bytes, since a plain literal would be cut at the NUL.
    std::string body;
    std::string content_type;
    int code;
  } const cases[] = {
      {"empty body", "", form, 10},
      {"other field", "message=abc", form, 10},
      {"bad escape", "inputmessage=%Z1", form, 10},
      {"not a document", "inputmessage=hello+world\r\n", form, 6},
      {"binary", std::string("inputmessage=\0\xFF\x01", 16), form, 6},
      {"large", "inputmessage=" + std::string(8000, 'A'), form, 6},
      {"JSON", "{\"inputmessage\":1}", "application/json", 10},
  };
  for (const auto& c : cases) {
    const Reply reply = emulator_->ReadReply(emulator_->PostRaw(kCheck, c.body, c.content_type));
    // The gateway reports its refusals inside a signed reply under HTTP 200; HTTP error codes come
    // from the layer below it.
    ASSERT_EQ(reply.http.status, 200) << c.why;
    EXPECT_EQ(reply.verified, 0) << c.why;
    EXPECT_EQ(reply.Field("ERROR"), std::to_string(c.code)) << c.why;
  }
  // Signed, but not lines of name=value ending in CR LF.
  for (const char* text : {"no fields here", "SD=1\nAP=2\n", "SD=1\r\nSD=2\r\n"}) {
    // PostText signs properly, so these get past the signature and fail on form: a line without
    // "=", lines ending in LF alone, and SD given twice.
    EXPECT_EQ(emulator_->PostText(kCheck, text).Field("ERROR"), "10") << text;
  }
  // The HTTP layer refuses form bodies over 8 KiB before the gateway sees them.
  EXPECT_EQ(emulator_->PostRaw(kCheck, "inputmessage=" + std::string(200000, 'A'), form).status, 413);
  EXPECT_EQ(emulator_->PostRaw("/nowhere", "x", "text/plain").status, 404);
  EXPECT_EQ(emulator_->PlainCatalog("/cgi-bin/pay/101/check.cgi").status, 404);
}

TEST_F(EmulatorTest, TemplatesAreKeptPerPhone) {
  const std::string phone = "9161234567";
  const Reply added = Send(kTemplates, {{"CMD", "ADD"},
                                        {"CARD_NUMBER", "NEW"},
                                        {"PROVIDER_ID", "201"},
                                        {"TEMPLATE_NAME", "Свет на даче"},
                                        {"CARDHOLDER_PHONE", phone},
                                        {"FIELDS", "ACCOUNT:12345678|TARIFF:2"}});
  EXPECT_EQ(added.verified, 0);
  // Fatal, because the rest of the test works with the template this request creates.
  ASSERT_EQ(added.Field("ERROR"), "0");
  // The request said NEW; the reply's CARD_NUMBER is the identifier given to the template, and the
  // later requests name it by that.
  const std::string id = added.Field("CARD_NUMBER");
  ASSERT_FALSE(id.empty());

  const Reply listed = Send(kTemplates, {{"CMD", "GET_TEMPLATES_BY_CARDHOLDER_PHONE"}, {"CARDHOLDER_PHONE", phone}});
  ASSERT_EQ(listed.Field("ERROR"), "0");
  // The list travels as JSON text inside one field of the signed reply, so it is parsed a second
  // time here.
  const auto list = nlohmann::json::parse(listed.Field("PAY_TEMPLATES"));
  // Templates outlive a test, so the exact count holds only while nothing else in this suite has
  // stored one for this phone earlier.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["ID"], id);
  // Sent as text but listed as a number, unlike ID, which is compared as a string.
  EXPECT_EQ(list[0]["PROVIDER_ID"], 201);
  EXPECT_EQ(list[0]["TEMPLATE_NAME"], "Свет на даче");
  EXPECT_EQ(list[0]["FIELDS"], "ACCOUNT:12345678|TARIFF:2");

  EXPECT_EQ(Send(kTemplates, {{"CMD", "DELETE_CARD"}, {"CARD_NUMBER", id}, {"CARDHOLDER_PHONE", phone}}).Field("ERROR"),
            "0");
  // The same request again: the template is gone, so the second deletion gets 51 and does not pass
  // silently.
  EXPECT_EQ(Send(kTemplates, {{"CMD", "DELETE_CARD"}, {"CARD_NUMBER", id}, {"CARDHOLDER_PHONE", phone}}).Field("ERROR"),
            "51");
  // A phone with no templates left still gets a list, an empty JSON array; an empty field would
  // make the parser throw.
  EXPECT_EQ(nlohmann::json::parse(
                Send(kTemplates, {{"CMD", "GET_TEMPLATES_BY_CARDHOLDER_PHONE"}, {"CARDHOLDER_PHONE", phone}})
                    .Field("PAY_TEMPLATES"))
                .size(),
            0u);
  // An unknown provider, a template without fields (accepted), an unknown command, a bad phone.
  EXPECT_EQ(Send(kTemplates, {{"CMD", "ADD"},
                              {"CARD_NUMBER", "NEW"},
                              {"PROVIDER_ID", "999"},
                              {"TEMPLATE_NAME", "x"},
                              {"CARDHOLDER_PHONE", phone}})
                .Field("ERROR"),
            "164");
  // This one is stored and stays, so it has to come after the counts above.
  EXPECT_EQ(Send(kTemplates, {{"CMD", "ADD"},
                              {"CARD_NUMBER", "NEW"},
                              {"PROVIDER_ID", "101"},
                              {"TEMPLATE_NAME", "x"},
                              {"CARDHOLDER_PHONE", phone}})
                .Field("ERROR"),
            "0");
  EXPECT_EQ(Send(kTemplates, {{"CMD", "LIST"}}).Field("ERROR"), "10");
  // The demo path applies the same phone check as the main one.
  EXPECT_EQ(Send("/cgi-bin/halcychange/index_ru_demo.cgi",
                 {{"CMD", "GET_TEMPLATES_BY_CARDHOLDER_PHONE"}, {"CARDHOLDER_PHONE", "12"}})
                .Field("ERROR"),
            "8");
}

TEST_F(EmulatorTest, PointInformationIsAnXmlReplyOnBothPaths) {
  for (const char* path : {kPointInfo, kPointInfoDemo}) {
    // No extra fields: the base message is a complete request for point information.
    const Reply reply = Send(path, {});
    EXPECT_EQ(reply.verified, 0) << path;
    ASSERT_FALSE(reply.fields.empty()) << path;
    // The document is not made of name=value lines. The fixture still splits it into lines, and
    // the opening tag ends up as the name of the first field.
    EXPECT_EQ(reply.fields.front().name, "<point_info>") << path;
    // The body is the reply as it came, in CP1251, while this source is UTF-8, so the text is
    // converted before the search.
    EXPECT_THAT(reply.http.body, HasSubstr(ToAnsi("Магазин «Продукты у дома»").bytes())) << path;
    EXPECT_THAT(reply.http.body, HasSubstr("<access_string>111110</access_string>")) << path;
  }
  // A wrong access point gets an error reply instead of the document.
  MessageFields fields = emulator_->Message(EmulatorProcess::NewSession());
  // Index 1 is AP in the base message. The fields are signed after this change, so the refusal is
  // about the value and not the signature.
  fields[1].value = "1";
  EXPECT_EQ(emulator_->Post(kPointInfo, fields).Field("ERROR"), "3");
  // Replaced at run time through the control interface.
  ASSERT_EQ(emulator_
                ->Control("PUT", "/control/point-info",
                          "<r><dealer id='1'/><point id='2'><access_string>1</access_string></point><user id='3'/></r>")
                .status,
            200);
  EXPECT_THAT(Send(kPointInfo, {}).http.body, HasSubstr("<access_string>1</access_string>"));
  // A document without dealer, point and user is refused.
  EXPECT_EQ(emulator_->Control("PUT", "/control/point-info", "<r/>").status, 400);
  // The access string goes back to its first value for the tests that follow. The shop's name does
  // not: it is missing from this replacement, so a later test of this suite cannot look for it.
  ASSERT_EQ(
      emulator_
          ->Control("PUT", "/control/point-info",
                    "<r><dealer id='1'/><point id='2'><access_string>111110</access_string></point><user id='3'/></r>")
          .status,
      200);
}

TEST_F(EmulatorTest, CatalogHostServesBothFilesWithLength) {
  const HttpResult operators = emulator_->Catalog("/xml_cfg/ru_operators.xml");
  ASSERT_EQ(operators.status, 200);
  EXPECT_EQ(operators.content_length, std::to_string(operators.body.size()));
  // The sample catalog names a placeholder host, which the emulator replaces with its own origin.
  // This line shows that the replacement was made, the next that no placeholder is left anywhere
  // in the file.
  EXPECT_THAT(operators.body, HasSubstr("<url>" + emulator_->ready()["gateway_origin"].get<std::string>() +
                                        "/cgi-bin/pay/101/check.cgi</url>"));
  EXPECT_THAT(operators.body, Not(HasSubstr("halcyra-gateway.invalid")));
  const HttpResult category = emulator_->Catalog("/xml_cfg/ru_category.xml");
  ASSERT_EQ(category.status, 200);
  EXPECT_THAT(category.body, HasSubstr("Коммунальные услуги"));
  EXPECT_EQ(emulator_->PlainCatalog("/xml_cfg/other.xml").status, 404);
  // The plain-HTTP side serves the same files.
  EXPECT_EQ(emulator_->PlainCatalog("/xml_cfg/ru_operators.xml").body, operators.body);
}

// --- Faults -------------------------------------------------------------------------------

TEST_F(EmulatorTest, RefuseClosesTheHttpsPortUntilCleared) {
  emulator_->Fault("refuse");
  // The body does not matter here, since no connection comes about; -1 is the fixture's status for
  // no HTTP answer.
  const HttpResult refused = emulator_->PostRaw(kCheck, "x", "text/plain");
  EXPECT_EQ(refused.status, -1);
  EXPECT_EQ(refused.error, "Connection");
  emulator_->ClearFaults();
  EXPECT_EQ(Send(kPointInfo, {}).verified, 0);
}

TEST_F(EmulatorTest, UntrustedCertificateFailsVerification) {
  emulator_->Fault("untrusted");
  // Fails in the TLS handshake, before a request is sent, hence -1 and a verification error. Once
  // the fault is cleared the same body gets 200, because even a malformed request is answered with
  // a signed refusal.
  const HttpResult result = emulator_->PostRaw(kCheck, "x", "text/plain");
  EXPECT_EQ(result.status, -1);
  EXPECT_EQ(result.error, "SSLServerVerification");
  emulator_->ClearFaults();
  EXPECT_EQ(emulator_->PostRaw(kCheck, "x", "text/plain").status, 200);
  // Without the published certificate the gateway is not trusted either.
  EXPECT_EQ(emulator_->PostRaw(kCheck, "x", "text/plain", 20, false).status, -1);
}

TEST_F(EmulatorTest, SlowReplyOutlastsTheClientsTimeout) {
  // A fault text is a name, then optionally @ and where it applies, * and how many times, = and a
  // value. This one holds back a single reply for 3 seconds, while the last argument of Post below
  // makes the client wait just 1.
  emulator_->Fault("slow*1=3");
  const auto start = std::chrono::steady_clock::now();
  const Reply slow = emulator_->Post(kPointInfo, emulator_->Message(EmulatorProcess::NewSession()), nullptr, 1);
  EXPECT_EQ(slow.http.status, -1);
  EXPECT_EQ(slow.http.error, "Read");
  // Less than the 3 seconds of the delay, so the client did give up by itself and not get an
  // answer late.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  // With the second already spent in the timeout this makes 3, the length of the delay, so the
  // held reply is out of the way before the next request.
  std::this_thread::sleep_for(std::chrono::seconds(2));  // let the slow reply go
  EXPECT_EQ(Send(kPointInfo, {}).verified, 0);           // the count was one
}

TEST_F(EmulatorTest, TransportFaults) {
  emulator_->Fault("http-status*1=503");
  Reply reply = Send(kPointInfo, {});
  EXPECT_EQ(reply.http.status, 503);
  EXPECT_THAT(reply.http.body, HasSubstr("503"));

  // Without a value the status falls back to 500.
  emulator_->Fault("http-status*1");
  EXPECT_EQ(Send(kPointInfo, {}).http.status, 500);

  emulator_->Fault("truncate*1");
  reply = Send(kPointInfo, {});
  EXPECT_EQ(reply.http.status, -1);  // the body ended before its announced length

  emulator_->Fault("garbage*1");
  reply = Send(kPointInfo, {});
  EXPECT_EQ(reply.http.status, 200);
  // Below zero means that verification was tried and failed; the fixture's initial 1, for not
  // tried, would not pass.
  EXPECT_LT(reply.verified, 0);
  EXPECT_FALSE(reply.has_begin);
}

TEST_F(EmulatorTest, DocumentFaults) {
  const MessageFields top_up = TopUp("100", "100", "9161234567");
  struct Case {
    const char* fault;
    // The fixture uses 1 for a reply it has not tried to verify, so a row with 1 accepts that as
    // well as an error code.
    int verified;  // expected Crypt_Verify result; 1: any failure
    bool has_begin;
    bool has_end;
  } const cases[] = {
      {"no-begin*1", 1, false, false},
      {"no-end*1", 1, true, false},
      {"bad-signature*1", CRYPT_ERR_BAD_SIGNATURE, true, true},
      {"other-key*1", CRYPT_ERR_BAD_SIGNATURE, true, true},
  };
  // Every fault has a count of one and is used up by the single Send of its row, so faults do not
  // pile up from row to row.
  for (const auto& c : cases) {
    emulator_->Fault(c.fault);
    const Reply reply = Send(kCheck, top_up);
    // The damage is in the document, not in the transport: the HTTP answer has to look normal.
    ASSERT_EQ(reply.http.status, 200) << c.fault;
    if (c.verified == 1) {
      EXPECT_NE(reply.verified, 0) << c.fault;
    } else {
      EXPECT_EQ(reply.verified, c.verified) << c.fault;
    }
    // In the no-begin row has_end is false as well: without the opening mark the reader does not
    // report the closing one.
    EXPECT_EQ(reply.has_begin, c.has_begin) << c.fault;
    EXPECT_EQ(reply.has_end, c.has_end) << c.fault;
  }
  // Faults of a count are spent: the next reply is whole again.
  EXPECT_EQ(Send(kCheck, top_up).verified, 0);
}

TEST_F(EmulatorTest, InjectedErrorsCarryNothingOut) {
  const MessageFields top_up = TopUp("100", "100", "9161234567");
  const std::string session = CheckedSession(top_up);
  // Limited to payments, so the check and status requests of this test neither meet the fault nor
  // use it up.
  emulator_->Fault("error@payment*1=21");
  Reply reply = Send(kPay, top_up, session);
  EXPECT_EQ(reply.verified, 0);
  EXPECT_EQ(reply.Field("ERROR"), "21");
  // The session still stands at 1, so the injected error did not count as a payment. That is why
  // the next payment gets 0; had the first one been carried out, it would get 36.
  EXPECT_EQ(Send(kStatus, {{"AMOUNT", "0"}, {"AMOUNT_ALL", "0"}}, session).Field("RESULT"), "1");  // not paid
  EXPECT_EQ(Send(kPay, top_up, session).Field("ERROR"), "0");  // the fault was spent

  // Given a text and no number, the reply carries error 30. The per cent sign and the Cyrillic
  // letters make sure the text is escaped on its way into ERRMSG.
  emulator_->Fault("errmsg*1=Платёж отклонён: 100% лимит");
  reply = Send(kCheck, top_up);
  EXPECT_EQ(reply.Field("ERROR"), "30");
  // Undone in two steps, the reverse of the encoding: the escapes give CP1251 bytes, and those are
  // then turned into UTF-8. FormDecode gives no value for a malformed escape, hence the check.
  const auto decoded = FormDecode(reply.Field("ERRMSG"));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(FromAnsiBytes(*decoded), "Платёж отклонён: 100% лимит");

  // Two faults act on one reply: the first sets the number, the second the text. errmsg-raw puts
  // its text in unescaped, so a client can be tried with "%ZZ", which is not a valid escape.
  emulator_->Fault("error*1=23");
  emulator_->Fault("errmsg-raw*1=%ZZ");
  reply = Send(kCheck, top_up);
  EXPECT_EQ(reply.Field("ERROR"), "23");
  EXPECT_EQ(reply.Field("ERRMSG"), "%ZZ");
}

TEST_F(EmulatorTest, CatalogFaults) {
  emulator_->Fault("no-content-length*1");
  HttpResult result = emulator_->Catalog("/xml_cfg/ru_operators.xml");
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.content_length, "");
  EXPECT_EQ(result.transfer_encoding, "chunked");
  // With no announced length a cut body could go unnoticed, so the closing tag is looked for to
  // show that the file arrived whole.
  EXPECT_THAT(result.body, HasSubstr("</operators>"));

  emulator_->Fault("not-found*1");
  // The first request uses up the fault, so the second, for the same file, succeeds.
  EXPECT_EQ(emulator_->Catalog("/xml_cfg/ru_category.xml").status, 404);
  EXPECT_EQ(emulator_->Catalog("/xml_cfg/ru_category.xml").status, 200);
  // A gateway fault leaves the catalog alone.
  emulator_->Fault("http-status");
  // "http-status" has neither a count nor a place, so it is still in force during this request and
  // yet does not touch it. The next test's SetUp removes it.
  EXPECT_EQ(emulator_->Catalog("/xml_cfg/ru_category.xml").status, 200);
}

TEST_F(EmulatorTest, ControlRefusesUnknownFaultsAndListsTheOnesInForce) {
  EXPECT_EQ(emulator_->Control("POST", "/control/fault", "explode").status, 400);
  emulator_->Fault("slow@catalog=1");
  const auto state = nlohmann::json::parse(emulator_->Control("GET", "/control").body);
  // The list holds the accepted fault in the form it was given, and nothing of the refused one.
  EXPECT_EQ(state["faults"], nlohmann::json::array({"slow@catalog=1"}));
  EXPECT_EQ(state["ready"]["https_port"], emulator_->https_port());
}

TEST_F(EmulatorTest, LogHoldsEachRequestsFieldsInOrderAndItsVerification) {
  const std::string session = EmulatorProcess::NewSession();
  Send(kCheck, TopUp("100", "100", "9161234567"), session);
  nlohmann::json found;
  for (const auto& line : emulator_->LogLines()) {
    // The log also has lines of other tests and lines without fields. Fields are logged as name
    // and value pairs; index 4 is SESSION, and the size test keeps the lookup within the array.
    if (line.contains("fields") && line["fields"].size() > 4 && line["fields"][4][1] == session) found = line;
  }
  // Stays null when no line matched, and the comparisons below would then be meaningless.
  ASSERT_FALSE(found.is_null());
  EXPECT_EQ(found["endpoint"], "check");
  EXPECT_EQ(found["provider"], "101");
  EXPECT_EQ(found["verification"], "ok");
  EXPECT_EQ(found["error"], 0);
  // The six base fields and then those of TopUp, in the order they were sent.
  const std::vector<std::string> names = {"SD",          "AP",     "OP",         "DATE",   "SESSION",
                                          "ACCEPT_KEYS", "AMOUNT", "AMOUNT_ALL", "NUMBER", "PAY_TOOL"};
  ASSERT_EQ(found["fields"].size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(found["fields"][i][0], names[i]);
}

// --- The program's command line -------------------------------------------------------------

int RunProgram(const std::string& args, std::string* output = nullptr) {
  // Runs through the shell, so `args` is split at spaces and may be several options. Standard
  // error joins standard output, because the tests look for the error messages in the same text.
  const std::string command = std::string(GATEWAY_EMULATOR_PROGRAM) + " " + args + " 2>&1";
  // The deleter closes the pipe should reading throw; on the normal path it is released below.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) text.append(buffer, n);
  // Called only after the output has been read to its end, so the program cannot be stuck on a
  // full pipe. release() hands the pipe over, which gives access to the status and prevents a
  // second pclose.
  const int status = pclose(pipe.release());
  if (output) *output = text;
  // pclose returns a wait status, not the exit code. The -1 for an abnormal end cannot be mistaken
  // for an exit code, which is never negative.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(EmulatorProgramTest, HelpExplainsOptionsFaultsAndControl) {
  std::string help;
  EXPECT_EQ(RunProgram("--help", &help), 0);
  for (const char* text :
       {"--point-public-key", "--ready-file", "--fault", "refuse", "untrusted", "not-found", "/control/fault",
        "HALCYRA_CA_BUNDLE", "--settle-seconds", "--print-env", "--version", "unauthenticated", "127.0.0.1 only"}) {
    EXPECT_THAT(help, HasSubstr(text));
  }
}

TEST(EmulatorProgramTest, WrongCommandLinesExitWith2) {
  // Exit code 2 is for a command line that cannot be accepted, 1 for a failure at startup. The key
  // file "x" need not exist: these lines must be refused before it is opened, or the code would be
  // 1. Port 70000 is over the limit of 65535.
  for (const char* args :
       {"", "--sd 1 --ap 2 --op 3", "--bogus", "--sd 1 --ap 2 --op 3 --point-public-key x --fault explode",
        "--sd 1 --ap 2 --op 3 --point-public-key x --https-port 70000",
        "--sd 1 --ap 2 --op 3 --point-public-key x --host example.org",
        "--sd 1 --ap 2 --op 3 --point-public-key x --gateway-secret-key y"}) {
    std::string output;
    EXPECT_EQ(RunProgram(args, &output), 2) << args;
    EXPECT_THAT(output, HasSubstr("gateway-emulator:")) << args;
  }
}

TEST(EmulatorProgramTest, StartupFailureExitsWith1) {
  std::string output;
  // The command line is acceptable here; it is the missing key file that stops the program, hence
  // 1 and not 2.
  EXPECT_EQ(RunProgram("--sd 1 --ap 2 --op 3 --point-public-key /nonexistent/key --key-bits 512", &output), 1);
  EXPECT_THAT(output, HasSubstr("point's public key"));
}

// A key file that does not open is named with what libvesk says of it, not a bare code.
TEST(EmulatorProgramTest, KeyFilesThatDoNotOpenAreReportedWithTheLibrarysText) {
  test::TempFolder folder;
  const std::string dir = folder.path().string();
  MakeKeyFiles(920003, "GATEWAY", 512, dir + "/gateway.key", "right", dir + "/gateway-public.key");
  // The second case needs a point key that does open, so that the program gets as far as the
  // gateway's secret key. The public file just made serves for that, and the passphrase taken from
  // the environment does not match "right".
  struct Case {
    std::string args;
    const char* text;
  } const cases[] = {
      {"--point-public-key /nonexistent/key --key-bits 512", "the file cannot be opened"},
      {"--point-public-key " + dir + "/gateway-public.key --gateway-secret-key " + dir +
           "/gateway.key --passphrase-env EMULATOR_TEST_WRONG_PASSPHRASE",
       "wrong or missing passphrase"},
  };
  // Set in the test's own environment, which the program inherits; it is removed again at the end
  // of the test.
  ASSERT_EQ(setenv("EMULATOR_TEST_WRONG_PASSPHRASE", "wrong", 1), 0);
  for (const auto& c : cases) {
    std::string output;
    EXPECT_EQ(RunProgram("--sd 1 --ap 2 --op 3 " + c.args, &output), 1) << c.args;
    EXPECT_THAT(output, HasSubstr(c.text)) << c.args;
    EXPECT_THAT(output, Not(HasSubstr("libvesk code"))) << c.args;
  }
  unsetenv("EMULATOR_TEST_WRONG_PASSPHRASE");
}

TEST(EmulatorProgramTest, VersionNamesTheBuildAndTheKernel) {
  std::string output;
  EXPECT_EQ(RunProgram("--version", &output), 0);
  // Only the labels are compared, since what follows them depends on the build and the machine.
  EXPECT_THAT(output, HasSubstr("gateway-emulator "));
  EXPECT_THAT(output, HasSubstr("сборка: "));
  EXPECT_THAT(output, HasSubstr("ядро арифметики libvesk: "));
}

// The value of one "export NAME='value'" line.
std::string Exported(const std::string& lines, const std::string& name) {
  // The search text includes the opening quote, so a longer name with the same beginning does not
  // match. An absent name and an empty value both give an empty string, and a value is taken to
  // end at the next quote.
  const std::string start = "export " + name + "='";
  const size_t at = lines.find(start);
  if (at == std::string::npos) return {};
  const size_t from = at + start.size();
  return lines.substr(from, lines.find('\'', from) - from);
}

// Polls every 50 ms, up to 300 times, so it gives up after about 15 seconds plus the time spent in
// `done`.
bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 300; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// eval "$(gateway-emulator --print-env ...)" returns at once and leaves it running; its
// temporary state folder goes when it stops.
TEST(EmulatorProgramTest, PrintEnvRunsOnInTheBackgroundAndStopRemovesItsFolder) {
  test::TempFolder folder;
  const std::string dir = folder.path().string();
  MakeKeyFiles(kPointSerial, "POINT", 512, dir + "/point.key", "", dir + "/point-public.key");
  std::string lines;
  // That this call returns is part of the test: RunProgram reads until every writer has closed the
  // pipe, so a background process that kept its output open would hang it.
  ASSERT_EQ(
      RunProgram("--print-env --sd 1 --ap 2 --op 3 --key-bits 512 --point-public-key " + dir + "/point-public.key",
                 &lines),
      0)
      << lines;
  for (const char* name : {"HALCYRA_CA_BUNDLE", "HALCYRA_POINT_INFO_HOST", "HALCYRA_TEMPLATE_HOST", "HALCYRA_DEMO_HOST",
                           "HALCYRA_CATALOG_HOST", "GATEWAY_EMULATOR_PID", "GATEWAY_EMULATOR_CONTROL",
                           "GATEWAY_EMULATOR_PUBLIC_KEY", "GATEWAY_EMULATOR_KEY_SERIAL"}) {
    EXPECT_FALSE(Exported(lines, name).empty()) << name << " in\n" << lines;
  }
  const std::string state_dir = Exported(lines, "GATEWAY_EMULATOR_STATE_DIR");
  // stol throws on an empty string, so a missing process number ends the test here.
  const pid_t pid = static_cast<pid_t>(std::stol(Exported(lines, "GATEWAY_EMULATOR_PID")));
  EXPECT_TRUE(std::filesystem::exists(Exported(lines, "HALCYRA_CA_BUNDLE")));
  // Signal 0 is not delivered; it only asks whether the process exists.
  ASSERT_EQ(kill(pid, 0), 0);
  const std::string control = Exported(lines, "GATEWAY_EMULATOR_CONTROL");
  // The client wants scheme, host and port alone, so the path is cut off the control address.
  const std::string origin = control.substr(0, control.find("/control"));
  httplib::Client client(origin);
  const auto stopped = client.Post("/control/stop", "", "text/plain");
  ASSERT_TRUE(stopped) << httplib::to_string(stopped.error());
  // The request to stop is answered before the process has ended, so both the folder and the
  // process are waited for.
  EXPECT_TRUE(Eventually([&] { return !std::filesystem::exists(state_dir); })) << state_dir;
  // The process is not a child of this test, so it cannot be waited for directly; it counts as
  // gone once signal 0 fails.
  EXPECT_TRUE(Eventually([&] { return kill(pid, 0) != 0; }));
}

// Clients that cannot reach an address by number are handed addresses by name, everywhere.
TEST(EmulatorProgramTest, HostNamesTheAddressesHandedOut) {
  // The host is fixed at the start, so this needs an emulator of its own and cannot use the
  // suite's.
  EmulatorProcess emulator({"--host", "localhost"});
  const auto& ready = emulator.ready();
  const std::string gateway = "localhost:" + std::to_string(ready["https_port"].get<int>());
  EXPECT_EQ(ready["gateway_origin"], "https://" + gateway);
  EXPECT_EQ(ready["catalog_host"], gateway);
  EXPECT_EQ(ready["plain_catalog_host"], "localhost:" + std::to_string(ready["http_port"].get<int>()));
  EXPECT_EQ(ready["environment"]["HALCYRA_POINT_INFO_HOST"], gateway);
  const auto operators = emulator.Catalog("/xml_cfg/ru_operators.xml");
  // The name has to reach the addresses inside the catalog too; the next line makes sure that no
  // numeric one is left there.
  EXPECT_THAT(operators.body, HasSubstr("<url>https://" + gateway + "/"));
  EXPECT_THAT(operators.body, Not(HasSubstr("127.0.0.1")));
}

TEST(EmulatorProgramTest, FaultsFromTheCommandLineActFromTheStart) {
  EmulatorProcess emulator({"--fault", "refuse", "--fault", "not-found@catalog"});
  EXPECT_EQ(emulator.PostRaw(kCheck, "x", "text/plain").error, "Connection");
  // "refuse" closes the HTTPS port alone. The plain side still answers, here with the second
  // fault.
  EXPECT_EQ(emulator.PlainCatalog("/xml_cfg/ru_operators.xml").status, 404);
  // Control requests get through while the HTTPS port is closed; otherwise this fault could not be
  // lifted.
  emulator.ClearFaults();
  EXPECT_EQ(emulator.Post(kPointInfo, emulator.Message(EmulatorProcess::NewSession())).verified, 0);
  // The control interface stops it.
  EXPECT_EQ(emulator.Control("POST", "/control/stop").status, 200);
  // Waits up to about 15 seconds, as the process may still be running when the answer to the stop
  // request arrives.
  for (int i = 0; i < 300 && emulator.Alive(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(emulator.Alive());
}

}  // namespace
}  // namespace halcyra::emulator::testing

namespace halcyra::emulator::testing {
namespace {

// A deleter without state, called by unique_ptr for a non-null file only.
struct FileClose {
  void operator()(FILE* file) const { std::fclose(file); }
};

TEST(EmulatorProgramTest, UsesTheCertificateAndGatewayKeyItIsGiven) {
  // mkdtemp writes the folder's final name over the X characters, so this has to be a writable
  // array and not a pointer to a literal.
  char pattern[] = "/tmp/gateway-emulator-given.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const TlsIdentity identity = TlsIdentity::MakeSelfSigned("given 127.0.0.1");
  {
    // The inner block closes both files, and so writes out their buffers, before the emulator is
    // told to read them.
    std::unique_ptr<FILE, FileClose> cert(std::fopen((dir + "/cert.pem").c_str(), "w"));
    std::unique_ptr<FILE, FileClose> key(std::fopen((dir + "/key.pem").c_str(), "w"));
    ASSERT_EQ(PEM_write_X509(cert.get(), identity.certificate.get()), 1);
    // No cipher and no passphrase: the key is written unencrypted, so the program needs nothing
    // more to read it.
    ASSERT_EQ(PEM_write_PrivateKey(key.get(), identity.key.get(), nullptr, nullptr, 0, nullptr, nullptr), 1);
  }
  // The serial differs from the fixture's 910001, so the ready file shows which key is in use. The
  // passphrase is given as CP1251 bytes, and the program has to convert what it finds in the
  // environment to match.
  MakeKeyFiles(920002, "GIVEN GATEWAY", 512, dir + "/gateway-secret.key", ToAnsi("шлюз").bytes(),
               dir + "/gateway-public.key");
  ASSERT_EQ(setenv("GATEWAY_TEST_PASSPHRASE", "шлюз", 1), 0);  // UTF-8; the key file holds it in CP1251
  {
    // The block ends the emulator before its passphrase variable and its files are removed.
    EmulatorProcess emulator({"--certificate", dir + "/cert.pem", "--certificate-key", dir + "/key.pem",
                              "--gateway-secret-key", dir + "/gateway-secret.key", "--passphrase-env",
                              "GATEWAY_TEST_PASSPHRASE", "--gateway-public-key", dir + "/gateway-public.key"});
    EXPECT_EQ(emulator.ready()["certificate"], dir + "/cert.pem");
    EXPECT_EQ(emulator.ready()["gateway_key_serial"], 920002);
    MessageFields fields = emulator.Message(EmulatorProcess::NewSession());
    // Index 5 is ACCEPT_KEYS. It has to name the key the gateway now signs with; a serial it does
    // not have is refused with 10.
    fields[5].value = "920002";
    const Reply reply = emulator.Post(kPointInfo, fields);
    EXPECT_EQ(reply.http.status, 200) << reply.http.error;
    EXPECT_EQ(reply.verified, 0);
    EXPECT_FALSE(reply.fields.empty());
  }
  unsetenv("GATEWAY_TEST_PASSPHRASE");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace halcyra::emulator::testing
