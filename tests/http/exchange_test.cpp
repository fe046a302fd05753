// The exchange end to end against HTTPS and HTTP servers on 127.0.0.1 started by the test.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "driver/http/http_client.h"
#include "driver/http/http_error.h"
#include "driver/support/ansi_text.h"
#include "tests/http/self_signed_certificate.h"

namespace halcyra {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

// What the servers saw of the last request.
struct SeenRequest {
  std::string method;
  std::string body;
  std::string content_type;
  std::string authorization;
};

class ServerRun {
 public:
  explicit ServerRun(std::unique_ptr<httplib::Server> server) : server_(std::move(server)) {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 500 && !server_->is_running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~ServerRun() {
    server_->stop();
    thread_.join();
  }
  int port() const { return port_; }

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

// A loopback port that takes connections and never answers: the kernel completes the handshake
// on the listen backlog.
class SilentListener {
 public:
  SilentListener() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(socket_, 4) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("cannot open a silent listener");
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentListener() { ::close(socket_); }
  int port() const { return port_; }

 private:
  int socket_;
  int port_ = 0;
};

int UnusedPort() {
  SilentListener probe;
  return probe.port();  // closed again when probe goes
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class ExchangeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/http_exchange_XXXXXX";
    folder_ = new fs::path(mkdtemp(pattern));
    auto certificate = testing::SelfSignedCertificate::Make();
    certificate.WritePem((*folder_ / "ca.pem").string());
    setenv("HALCYRA_CA_BUNDLE", (*folder_ / "ca.pem").c_str(), 1);
    // Loopback traffic never goes through a proxy the environment may name.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    auto https = std::make_unique<httplib::SSLServer>(certificate.certificate.get(),
                                                      certificate.key.get());
    auto http = std::make_unique<httplib::Server>();
    Route(*https);
    Route(*http);
    https_ = new ServerRun(std::move(https));
    http_ = new ServerRun(std::move(http));
  }

  static void TearDownTestSuite() {
    delete https_;
    delete http_;
    fs::remove_all(*folder_);
    delete folder_;
  }

  static void Route(httplib::Server& server) {
    auto record = [](const httplib::Request& request) {
      std::lock_guard lock(seen_mutex_);
      seen_ = {request.method, request.body, request.get_header_value("Content-Type"),
               request.get_header_value("Authorization")};
    };
    server.Post("/echo", [record](const httplib::Request& request, httplib::Response& response) {
      record(request);
      response.set_content(ToAnsi("Ответ: принято").bytes(), "text/plain; charset=windows-1251");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.set_content("no such page", "text/plain");
    });
    server.Get("/octet", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(std::string("\x01\x02" "ab", 4), request.get_param_value("type").c_str());
    });
    server.Get("/auth", [record](const httplib::Request& request, httplib::Response& response) {
      record(request);
      response.set_content("ok", "text/plain");
    });
  }

  static SeenRequest Seen() {
    std::lock_guard lock(seen_mutex_);
    return seen_;
  }

  static std::string Url(bool secure, int port, const std::string& object) {
    return std::string(secure ? "https" : "http") + "://127.0.0.1:" + std::to_string(port) + object;
  }
  static std::string HttpsUrl(const std::string& object) { return Url(true, https_->port(), object); }
  static std::string HttpUrl(const std::string& object) { return Url(false, http_->port(), object); }

  static std::string ErrorOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const HttpError& e) {
      return e.what();
    }
    return "(no failure)";
  }

  THttpClient client;
  static inline fs::path* folder_ = nullptr;
  static inline ServerRun* https_ = nullptr;
  static inline ServerRun* http_ = nullptr;
  static inline std::mutex seen_mutex_;
  static inline SeenRequest seen_;
};

TEST_F(ExchangeTest, PostsFormInCp1251OverHttpsAndDecodesReply) {
  client.SetURI(HttpsUrl("/echo"));
  client.SetEncoding(TextEncoding::Cp1251);
  client.SetHTTPMethod(THTTPMethod::POST);
  client.SetHeader("Content-Type", "application/x-www-form-urlencoded");
  std::string reply;
  client.SendRequest("inputmessage=Привет", reply, true);
  SeenRequest seen = Seen();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.body, ToAnsi("inputmessage=Привет\r\n").bytes());
  EXPECT_EQ(seen.content_type, "application/x-www-form-urlencoded");
  EXPECT_EQ(reply, "Ответ: принято");
  EXPECT_EQ(client.HTTPResponse().StatusCode(), 200);
  EXPECT_EQ(client.HTTPResponse().StatusMessage(), "OK");
}

TEST_F(ExchangeTest, NotFoundFailsWithReasonPhraseAndStillReturnsBody) {
  client.SetURI(HttpUrl("/missing"));
  std::string reply;
  EXPECT_EQ(ErrorOf([&] { client.SendRequest("", reply, false); }), "Not Found");
  EXPECT_EQ(reply, "no such page");
  EXPECT_EQ(client.HTTPResponse().StatusCode(), 404);
}

struct OctetCase {
  const char* type;
  bool text;
};

TEST_F(ExchangeTest, OctetStreamStaysBytesUnlessTypeHasParameters) {
  for (auto [type, text] : {OctetCase{"application/octet-stream", false},
                            OctetCase{"APPLICATION/Octet-Stream", false},
                            OctetCase{"application/octet-stream; x=y", true}}) {
    client.Clear();
    client.SetURI(HttpsUrl("/octet"));
    client.SetParam("type", type);
    client.SendRequest(true);
    const THttpResponse& response = client.HTTPResponse();
    EXPECT_EQ(response.StreamBody(), (ByteStream{1, 2, 'a', 'b'})) << type;
    EXPECT_EQ(response.StringBody(), text ? std::string("\x01\x02" "ab") : "") << type;
  }
}

TEST_F(ExchangeTest, BasicAuthorizationAsServerSeesIt) {
  client.SetURI(HttpUrl("/auth"));
  client.SetUser("Aladdin");
  client.SetPassword("open sesame");
  client.SendRequest(false);
  EXPECT_EQ(Seen().authorization, "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
}

TEST_F(ExchangeTest, DumpsAreWrittenOverwrittenAndMasked) {
  fs::path dumps = *folder_ / "dumps";
  fs::create_directories(dumps);
  client.SetURI(HttpsUrl("/echo"));
  client.SetEncoding(TextEncoding::Cp1251);
  client.SetHTTPMethod(THTTPMethod::POST);
  client.SetUser("Aladdin");
  client.SetPassword("open sesame");
  client.SetLogEnabled(true);
  client.SetLogDirectory(dumps.string());
  std::string reply;
  client.SendRequest("first", reply, true);
  std::string request = ReadFile(dumps / "request.txt");
  EXPECT_THAT(request, HasSubstr("POST " + HttpsUrl("/echo") + " HTTP/1.1\r\n"));
  EXPECT_THAT(request, HasSubstr("Authorization: Basic ********\r\n"));
  EXPECT_THAT(request, Not(HasSubstr("QWxhZGRpbjpvcGVuIHNlc2FtZQ")));
  EXPECT_THAT(request, EndsWith("\r\n\r\nfirst\r\n"));
  EXPECT_THAT(ReadFile(dumps / "response.txt"), EndsWith("\r\n\r\n" + ToAnsi("Ответ: принято").bytes()));

  client.SetHTTPMethod(THTTPMethod::POST);
  client.SendRequest("second", reply, true);
  request = ReadFile(dumps / "request.txt");
  EXPECT_THAT(request, EndsWith("\r\n\r\nsecond\r\n"));
  EXPECT_THAT(request, Not(HasSubstr("first")));
}

TEST_F(ExchangeTest, RefusedConnectionIsReportedWithLibraryTextAndCode) {
  client.SetURI(Url(false, UnusedPort(), "/echo"));
  std::string text = ErrorOf([&] { client.SendRequest(false); });
  EXPECT_THAT(text, EndsWith(" (код ошибки=7)"));
  EXPECT_GT(text.size(), std::string(" (код ошибки=7)").size());
  EXPECT_EQ(client.HTTPResponse().StatusCode(), -1);
}

TEST_F(ExchangeTest, UntrustedCertificateIsReportedNeverSuccess) {
  TransportSettings settings = client.Transport();
  settings.extra_ca_bundle.clear();
  client.SetTransport(settings);
  client.SetURI(HttpsUrl("/echo"));
  client.SetHTTPMethod(THTTPMethod::POST);
  std::string reply;
  std::string text = ErrorOf([&] { client.SendRequest("x", reply, true); });
  EXPECT_THAT(text, HasSubstr("certificate"));
  EXPECT_THAT(text, EndsWith(" (код ошибки=60)"));
}

TEST_F(ExchangeTest, SilentServerTimesOut) {
  SilentListener silent;
  TransportSettings settings = client.Transport();
  settings.connect_timeout = std::chrono::milliseconds(500);
  settings.receive_timeout = std::chrono::seconds(1);
  client.SetTransport(settings);
  for (bool secure : {false, true}) {
    client.SetURI(Url(secure, silent.port(), "/echo"));
    EXPECT_THAT(ErrorOf([&] { client.SendRequest(secure); }), EndsWith(" (код ошибки=28)"))
        << secure;
  }
}

TEST(TransportSettingsTest, EnvironmentOverridesDefaults) {
  TransportSettings defaults;
  EXPECT_EQ(defaults.connect_timeout, std::chrono::seconds(60));
  EXPECT_EQ(defaults.receive_timeout, std::chrono::seconds(30));
  setenv("HALCYRA_HTTP_CONNECT_TIMEOUT", "5", 1);
  setenv("HALCYRA_HTTP_RECEIVE_TIMEOUT", "not a number", 1);
  TransportSettings settings = TransportSettings::FromEnvironment();
  unsetenv("HALCYRA_HTTP_CONNECT_TIMEOUT");
  unsetenv("HALCYRA_HTTP_RECEIVE_TIMEOUT");
  EXPECT_EQ(settings.connect_timeout, std::chrono::seconds(5));
  EXPECT_EQ(settings.receive_timeout, std::chrono::seconds(30));
}

}  // namespace
}  // namespace halcyra
