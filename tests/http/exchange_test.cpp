// The exchange end to end against HTTPS and HTTP servers on 127.0.0.1 started by the test.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/x509v3.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "driver/http/callback_guard.h"
#include "driver/http/http_client.h"
#include "driver/http/http_error.h"
#include "driver/http/tls_backend.h"
#include "platform/text/ansi_text.h"
#include "tools/gateway-emulator/exclusive_port.h"
#include "tools/gateway-emulator/tls.h"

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
    emulator::ListenAlone(*server_);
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
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(socket_, 4) != 0 ||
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
    const auto certificate = emulator::TlsIdentity::MakeSelfSigned("127.0.0.1");
    std::ofstream(*folder_ / "ca.pem") << certificate.CertificatePem();
    setenv("HALCYRA_CA_BUNDLE", (*folder_ / "ca.pem").c_str(), 1);
    // Loopback traffic never goes through a proxy the environment may name.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    auto https = std::make_unique<httplib::SSLServer>(certificate.certificate.get(), certificate.key.get());
    auto http = std::make_unique<httplib::Server>();
    // Small answers otherwise wait for the peer's delayed acknowledgement.
    https->set_tcp_nodelay(true);
    http->set_tcp_nodelay(true);
    Route(*https);
    Route(*http);
    server_tls_ = https->ssl_context();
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
      response.set_content(std::string("\x01\x02"
                                       "ab",
                                       4),
                           request.get_param_value("type").c_str());
    });
    server.Get("/big", [](const httplib::Request& request, httplib::Response& response) {
      if (request.has_param("chunked")) {
        response.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
          static const std::string chunk(64 * 1024, 'b');
          if (offset < 3 * 1024 * 1024) return sink.write(chunk.data(), chunk.size());
          sink.done();
          return true;
        });
      } else {
        response.set_content(std::string(3 * 1024 * 1024, 'b'), "text/plain");
      }
    });
    server.Get("/endless", [](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        static const std::string chunk(64 * 1024, 'e');
        return sink.write(chunk.data(), chunk.size());
      });
    });
    // An answer that begins at once and then drips a byte every 100 ms for as long as it is read.
    server.Get("/drip", [](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return sink.write("d", 1);
      });
    });
    server.Get("/many-headers", [](const httplib::Request& request, httplib::Response& response) {
      int count = std::stoi(request.get_param_value("count"));
      for (int i = 0; i < count; ++i) response.set_header("X-Line-" + std::to_string(i), "v");
      response.set_content("ok", "text/plain");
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
  static inline SSL_CTX* server_tls_ = nullptr;  // the HTTPS server's, which counts its handshakes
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

TEST_F(ExchangeTest, NotFoundFailsWithRussianStatusTextAndStillReturnsBody) {
  client.SetURI(HttpUrl("/missing"));
  std::string reply;
  EXPECT_EQ(ErrorOf([&] { client.SendRequest("", reply, false); }),
            "Ресурс на сервере не найден (код ответа HTTP=404)");
  EXPECT_EQ(reply, "no such page");
  EXPECT_EQ(client.HTTPResponse().StatusCode(), 404);
}

struct OctetCase {
  const char* type;
  bool text;
};

TEST_F(ExchangeTest, OctetStreamStaysBytesUnlessTypeHasParameters) {
  for (auto [type, text] : {OctetCase{"application/octet-stream", false}, OctetCase{"APPLICATION/Octet-Stream", false},
                            OctetCase{"application/octet-stream; x=y", true}}) {
    client.Clear();
    client.SetURI(HttpsUrl("/octet"));
    client.SetParam("type", type);
    client.SendRequest(true);
    const THttpResponse& response = client.HTTPResponse();
    EXPECT_EQ(response.StreamBody(), (ByteStream{1, 2, 'a', 'b'})) << type;
    EXPECT_EQ(response.StringBody(), text ? std::string("\x01\x02"
                                                        "ab")
                                          : "")
        << type;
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

TEST_F(ExchangeTest, RefusedConnectionIsReportedInRussianWithCode) {
  client.SetURI(Url(false, UnusedPort(), "/echo"));
  EXPECT_EQ(ErrorOf([&] { client.SendRequest(false); }),
            "Не удалось подключиться к серверу (соединение отклонено или сервер недоступен) (код ошибки=7)");
  EXPECT_EQ(client.HTTPResponse().StatusCode(), -1);
}

TEST_F(ExchangeTest, UntrustedCertificateIsReportedNeverSuccess) {
  TransportSettings settings = client.Transport();
  settings.extra_ca_bundle.clear();
  client.SetTransport(settings);
  client.SetURI(HttpsUrl("/echo"));
  client.SetHTTPMethod(THTTPMethod::POST);
  std::string reply;
  EXPECT_EQ(ErrorOf([&] { client.SendRequest("x", reply, true); }),
            "Сертификат сервера не заверен доверенным центром сертификации (код ошибки=60)");
}

// A certificate trusted as an authority that the exchange still refuses, re-signed after the change.
struct RefusedCertificateCase {
  const char* name;
  void (*spoil)(X509*);
  const char* text;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const RefusedCertificateCase& c, std::ostream* os) { *os << c.name; }

class RefusedCertificateTest : public ExchangeTest, public ::testing::WithParamInterface<RefusedCertificateCase> {};

TEST_P(RefusedCertificateTest, TheTextSaysWhatIsWrongWithIt) {
  auto identity = emulator::TlsIdentity::MakeSelfSigned("127.0.0.1");
  GetParam().spoil(identity.certificate.get());
  ASSERT_GT(X509_sign(identity.certificate.get(), identity.key.get(), EVP_sha256()), 0);
  const fs::path bundle = *folder_ / (std::string(GetParam().name) + ".pem");
  std::ofstream(bundle) << identity.CertificatePem();
  auto server = std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.key.get());
  Route(*server);
  ServerRun run(std::move(server));
  TransportSettings settings = client.Transport();
  settings.extra_ca_bundle = bundle.string();
  client.SetTransport(settings);
  client.SetURI(Url(true, run.port(), "/echo"));
  client.SetHTTPMethod(THTTPMethod::POST);
  std::string reply;
  EXPECT_EQ(ErrorOf([&] { client.SendRequest("x", reply, true); }), GetParam().text);
}

void NameAnotherHost(X509* certificate) {
  const int at = X509_get_ext_by_NID(certificate, NID_subject_alt_name, -1);
  X509_EXTENSION_free(X509_delete_ext(certificate, at));
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* other = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "DNS:gateway.example");
  X509_add_ext(certificate, other, -1);
  X509_EXTENSION_free(other);
}

void Expire(X509* certificate) {
  X509_gmtime_adj(X509_getm_notBefore(certificate), -2 * 24 * 3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate), -24 * 3600);
}

void StartTomorrow(X509* certificate) {
  X509_gmtime_adj(X509_getm_notBefore(certificate), 24 * 3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 2 * 24 * 3600);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedCertificateTest,
    ::testing::Values(RefusedCertificateCase{"AnotherName", NameAnotherHost,
                                             "Сертификат сервера выдан на другое имя (код ошибки=60)"},
                      RefusedCertificateCase{"Expired", Expire,
                                             "Срок действия сертификата сервера истёк (код ошибки=60)"},
                      RefusedCertificateCase{"NotYetValid", StartTomorrow,
                                             "Срок действия сертификата сервера ещё не начался (код ошибки=60)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExchangeTest, SilentServerTimesOut) {
  SilentListener silent;
  TransportSettings settings = client.Transport();
  settings.connect_timeout = std::chrono::milliseconds(500);
  settings.receive_timeout = std::chrono::seconds(1);
  client.SetTransport(settings);
  for (bool secure : {false, true}) {
    client.SetURI(Url(secure, silent.port(), "/echo"));
    EXPECT_EQ(ErrorOf([&] { client.SendRequest(secure); }), "Истекло время ожидания ответа сервера (код ошибки=28)")
        << secure;
  }
}

struct DripCase {
  const char* name;
  bool secure;
  size_t min_speed;
  std::chrono::milliseconds budget;
  const char* text;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const DripCase& c, std::ostream* os) { *os << c.name; }

class DripTest : public ExchangeTest, public ::testing::WithParamInterface<DripCase> {};

// The receive time-out restarts on every byte; the minimum speed and the overall deadline do not.
// The limits are small so the test stays short; a generous receive time-out shows it is not what
// ends the exchange.
TEST_P(DripTest, ADrippedAnswerEnds) {
  const DripCase& c = GetParam();
  TransportSettings settings = client.Transport();
  settings.receive_timeout = std::chrono::seconds(60);
  settings.connect_timeout = std::chrono::milliseconds(500);
  settings.transfer_budget = c.budget;
  settings.min_speed = c.min_speed;
  settings.speed_window = std::chrono::milliseconds(500);
  client.SetTransport(settings);
  client.SetURI(Url(c.secure, (c.secure ? https_ : http_)->port(), "/drip"));
  std::string text = ErrorOf([&] { client.SendRequest(c.secure); });
  EXPECT_THAT(text, HasSubstr(c.text));
  EXPECT_THAT(text, EndsWith(" (код ошибки=28)"));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, DripTest,
    ::testing::Values(DripCase{"TooSlow", false, 100, std::chrono::seconds(60), "HALCYRA_HTTP_MIN_SPEED"},
                      DripCase{"TooSlowOverHttps", true, 100, std::chrono::seconds(60), "HALCYRA_HTTP_MIN_SPEED"},
                      DripCase{"PastTheDeadline", false, 1, std::chrono::milliseconds(700), "не завершился за 1.2 с"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExchangeTest, TrustStoreIsReadOncePerProcess) {
  // The second exchange must not need the file again: the store of the first one is reused.
  fs::path copy = *folder_ / "ca-once.pem";
  fs::copy_file(*folder_ / "ca.pem", copy);
  TransportSettings settings = client.Transport();
  settings.extra_ca_bundle = copy.string();
  client.SetTransport(settings);
  client.SetURI(HttpsUrl("/echo"));
  client.SetHTTPMethod(THTTPMethod::POST);
  std::string reply;
  client.SendRequest("one", reply, true);
  fs::remove(copy);
  client.SetHTTPMethod(THTTPMethod::POST);
  client.SendRequest("two", reply, true);
  EXPECT_EQ(Seen().body, "two\r\n");
}

TEST_F(ExchangeTest, ANewConnectionToTheSameHostResumesTheTlsSession) {
  client.SetURI(HttpsUrl("/echo"));
  std::string reply;
  const long handshakes = SSL_CTX_sess_accept_good(server_tls_);
  const long resumed = SSL_CTX_sess_hits(server_tls_);
  for (const char* body : {"one", "two"}) {
    client.SetHTTPMethod(THTTPMethod::POST);
    client.SendRequest(body, reply, true);
  }
  EXPECT_EQ(SSL_CTX_sess_accept_good(server_tls_) - handshakes, 2) << "a connection of its own for each exchange";
  EXPECT_GE(SSL_CTX_sess_hits(server_tls_) - resumed, 1);
}

TEST_F(ExchangeTest, ASessionIsNotResumedByAnExchangeThatTrustsAnotherStore) {
  client.SetURI(HttpsUrl("/echo"));
  client.SetHTTPMethod(THTTPMethod::POST);
  std::string reply;
  client.SendRequest("trusted", reply, true);
  TransportSettings settings = client.Transport();
  settings.extra_ca_bundle.clear();
  client.SetTransport(settings);
  client.SetHTTPMethod(THTTPMethod::POST);
  EXPECT_EQ(ErrorOf([&] { client.SendRequest("x", reply, true); }),
            "Сертификат сервера не заверен доверенным центром сертификации (код ошибки=60)");
}

struct BundleCase {
  const char* name;
  const char* system;  // file below the test folder; "ca.pem" is the server's certificate
  const char* extra;
};

TEST_F(ExchangeTest, ExtraBundleAloneIsTrustedWhenTheSystemBundleIsMissingOrUnreadable) {
  std::ofstream(*folder_ / "garbage.crt") << "not a certificate\n";
  for (auto [name, system, extra] :
       {BundleCase{"missing system", "no-such.crt", "ca.pem"}, BundleCase{"garbage system", "garbage.crt", "ca.pem"},
        BundleCase{"system only", "ca.pem", ""}}) {
    TransportSettings settings = client.Transport();
    settings.system_ca_bundle = (*folder_ / system).string();
    settings.extra_ca_bundle = *extra != '\0' ? (*folder_ / extra).string() : "";
    client.SetTransport(settings);
    client.SetURI(HttpsUrl("/echo"));
    client.SetEncoding(TextEncoding::Cp1251);
    client.SetHTTPMethod(THTTPMethod::POST);
    std::string reply;
    EXPECT_EQ(ErrorOf([&] { client.SendRequest("x", reply, true); }), "(no failure)") << name;
    EXPECT_EQ(reply, "Ответ: принято") << name;
  }
}

TEST_F(ExchangeTest, WithoutAnyBundleTheTextNamesTheMissingFileAndTheVariable) {
  std::ofstream(*folder_ / "garbage.crt") << "not a certificate\n";
  for (const char* system : {"no-such.crt", "garbage.crt"}) {
    TransportSettings settings = client.Transport();
    settings.system_ca_bundle = (*folder_ / system).string();
    settings.extra_ca_bundle.clear();
    client.SetTransport(settings);
    client.SetURI(HttpsUrl("/echo"));
    std::string text = ErrorOf([&] { client.SendRequest(true); });
    EXPECT_THAT(text, HasSubstr((*folder_ / system).string())) << system;
    EXPECT_THAT(text, HasSubstr("HALCYRA_CA_BUNDLE")) << system;
    EXPECT_THAT(text, EndsWith(" (код ошибки=77)")) << system;
  }
  // A named extra bundle that cannot be read is never skipped silently.
  TransportSettings settings = client.Transport();
  settings.system_ca_bundle = (*folder_ / "ca.pem").string();
  settings.extra_ca_bundle = (*folder_ / "absent-extra.pem").string();
  client.SetTransport(settings);
  std::string text = ErrorOf([&] { client.SendRequest(true); });
  EXPECT_THAT(text, HasSubstr(settings.extra_ca_bundle));
  EXPECT_THAT(text, HasSubstr("HALCYRA_CA_BUNDLE"));
}

TEST_F(ExchangeTest, BodyBeyondTheCapFailsWithItsOwnText) {
  TransportSettings settings = client.Transport();
  settings.max_body_bytes = 1024 * 1024;
  client.SetTransport(settings);
  // The URI's own query is not sent: the form of the body goes as a parameter.
  for (const char* object : {"/big", "/big?chunked=1", "/endless"}) {
    client.Clear();
    std::string_view path(object);
    client.SetURI(HttpUrl(std::string(path.substr(0, path.find('?')))));
    if (path.find('?') != std::string_view::npos) client.SetParam("chunked", "1");
    std::string reply;
    std::string text = ErrorOf([&] { client.SendRequest(reply, false); });
    EXPECT_THAT(text, HasSubstr("1048576")) << object;
    EXPECT_THAT(text, HasSubstr("HALCYRA_HTTP_MAX_BODY_MB")) << object;
    EXPECT_LE(client.HTTPResponse().StreamBody().size(), settings.max_body_bytes) << object;
  }
  // Up to the cap the body arrives whole.
  settings.max_body_bytes = 3 * 1024 * 1024;
  client.SetTransport(settings);
  client.Clear();
  client.SetURI(HttpUrl("/big"));
  client.SetParam("chunked", "1");
  client.SendRequest(false);
  EXPECT_EQ(client.HTTPResponse().StreamBody().size(), settings.max_body_bytes);
}

TEST_F(ExchangeTest, HeaderLinesBeyondTheCapFail) {
  TransportSettings settings = client.Transport();
  client.SetURI(HttpUrl("/many-headers"));
  client.SetParam("count", std::to_string(settings.max_header_lines / 2));
  client.SendRequest(false);
  EXPECT_EQ(client.HTTPResponse().GetHeader("X-Line-0"), "v");
  client.Clear();
  client.SetParam("count", std::to_string(settings.max_header_lines + 1));
  std::string text = ErrorOf([&] { client.SendRequest(false); });
  EXPECT_THAT(text, HasSubstr(std::to_string(settings.max_header_lines))) << text;
  EXPECT_THAT(text, EndsWith(" (код ошибки=23)"));
}

TEST(CallbackGuard, AnExceptionBecomesAnAbortWithItsText) {
  CallbackFailure failure;
  EXPECT_EQ(GuardedCallback(failure, [] { return size_t{5}; }), 5u);
  EXPECT_TRUE(failure.text.empty());
  EXPECT_EQ(GuardedCallback(failure, []() -> size_t { throw std::bad_alloc(); }), kCallbackAbort);
  EXPECT_FALSE(failure.text.empty());
  EXPECT_EQ(GuardedCallback(failure, []() -> size_t { throw HttpError("лимит"); }), kCallbackAbort);
  EXPECT_EQ(failure.text, "лимит");
}

struct BackendCase {
  const char* version;
  bool accepted;
};

TEST(TlsBackend, OnlyOpenSslCanTakeTheSharedTrustStore) {
  for (auto [version, accepted] :
       {BackendCase{"OpenSSL/3.0.19", true}, BackendCase{"OpenSSL/1.1.1w", false}, BackendCase{"GnuTLS/3.7.9", false},
        BackendCase{"mbedTLS/2.28.3", false}, BackendCase{"", false}}) {
    std::string problem = TlsBackendProblem(version);
    EXPECT_EQ(problem.empty(), accepted) << version;
    if (accepted) continue;
    EXPECT_THAT(problem, HasSubstr("OpenSSL")) << version;
    EXPECT_THAT(problem, HasSubstr(version));
  }
  EXPECT_EQ(TlsBackendProblem(CurrentTlsBackend()), "");  // the build this test runs on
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

  EXPECT_EQ(defaults.max_body_bytes, 64u * 1024 * 1024);
  for (auto [text, bytes] : {std::pair{"5", size_t{5} * 1024 * 1024}, std::pair{"0", defaults.max_body_bytes},
                             std::pair{"x", defaults.max_body_bytes}}) {
    setenv("HALCYRA_HTTP_MAX_BODY_MB", text, 1);
    EXPECT_EQ(TransportSettings::FromEnvironment().max_body_bytes, bytes) << text;
  }
  unsetenv("HALCYRA_HTTP_MAX_BODY_MB");

  EXPECT_EQ(defaults.transfer_budget, std::chrono::seconds(120));
  EXPECT_EQ(defaults.min_speed, 1024u);
  setenv("HALCYRA_HTTP_TOTAL_TIMEOUT", "300", 1);
  setenv("HALCYRA_HTTP_MIN_SPEED", "10", 1);
  settings = TransportSettings::FromEnvironment();
  EXPECT_EQ(settings.transfer_budget, std::chrono::seconds(300));
  EXPECT_EQ(settings.min_speed, 10u);
  // A download has its own budget and cap, and hands the body on in 1024-byte pieces.
  TransportSettings download = TransportSettings::ForDownloads(256 * 1024 * 1024);
  EXPECT_EQ(download.transfer_budget, std::chrono::minutes(30));
  EXPECT_EQ(download.min_speed, 10u);
  EXPECT_EQ(download.max_body_bytes, 256u * 1024 * 1024);
  EXPECT_EQ(download.receive_chunk, 1024u);
  setenv("HALCYRA_CATALOG_TOTAL_TIMEOUT", "600", 1);
  EXPECT_EQ(TransportSettings::ForDownloads(1).transfer_budget, std::chrono::seconds(600));
  for (const char* variable :
       {"HALCYRA_HTTP_TOTAL_TIMEOUT", "HALCYRA_HTTP_MIN_SPEED", "HALCYRA_CATALOG_TOTAL_TIMEOUT"}) {
    unsetenv(variable);
  }
}

}  // namespace
}  // namespace halcyra
