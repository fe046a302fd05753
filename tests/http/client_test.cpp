// The client's side of the exchange, against a scripted transport: what it asks the transport to
// send and what it makes of the answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "driver/http/basic_authorization.h"
#include "driver/http/http_client.h"
#include "driver/http/http_error.h"
#include "platform/text/ansi_text.h"

namespace halcyra {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct SentRequest {
  bool secure = false;
  std::string host;
  uint32_t port = 0;
  std::string object;
  std::string method;
  std::vector<std::string> header_lines;
  std::string body;
  std::string proxy_user;
  std::string proxy_password;
};

class ScriptedTransport : public HttpTransport {
 public:
  TransportOutcome Exchange(const TransportRequest& request, BodySink& sink) override {
    sent = SentRequest{request.secure,
                       request.host,
                       request.port,
                       request.object,
                       request.method,
                       request.header_lines,
                       std::string(request.body->begin(), request.body->end()),
                       request.proxy_user,
                       request.proxy_password};
    sink.Begin(outcome.status_code, static_cast<int64_t>(body.size()));
    sink.Append(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    return outcome;
  }

  SentRequest sent;
  TransportOutcome outcome{.raw_headers = "HTTP/1.1 200 OK\r\n\r\n"};
  std::string body;
};

class ClientTest : public ::testing::Test {
 protected:
  ClientTest() {
    auto transport = std::make_unique<ScriptedTransport>();
    script = transport.get();
    client = std::make_unique<THttpClient>(std::move(transport));
    client->SetURI("https://gw.example/cgi-bin/pay/index.cgi?own=1");
  }

  std::string ErrorOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const HttpError& e) {
      return e.what();
    }
    return "(no failure)";
  }

  ScriptedTransport* script = nullptr;
  std::unique_ptr<THttpClient> client;
};

struct PortCase {
  uint32_t port;
  bool ssl;
  uint32_t connected;
};

TEST_F(ClientTest, PortFollowsRequestElseChannel) {
  for (auto [port, ssl, connected] :
       {PortCase{0, true, 443}, PortCase{0, false, 80}, PortCase{8080, true, 8080}, PortCase{8443, false, 8443}}) {
    client->SetPort(port);
    client->SendRequest(ssl);
    EXPECT_EQ(script->sent.port, connected) << port << ssl;
    EXPECT_EQ(script->sent.secure, ssl);
  }
}

TEST_F(ClientTest, ObjectNameHeadersAndVerb) {
  client->SetPort(8443);
  client->SetHTTPMethod(THTTPMethod::POST);
  client->SetParam("a", "1 2");
  client->SetHeader("X-Extra", "yes");
  client->SendRequest(true);
  EXPECT_EQ(script->sent.host, "gw.example");
  EXPECT_EQ(script->sent.method, "POST");
  EXPECT_EQ(script->sent.object, "/cgi-bin/pay/index.cgi?a=1%202");  // the URI's own query is not sent
  EXPECT_THAT(script->sent.header_lines, ::testing::ElementsAre("X-Extra: yes", "Host: gw.example:8443"));
}

TEST_F(ClientTest, BasicAuthorizationAndProxyCredentialsOnlyWhenUsersSet) {
  client->SendRequest(true);
  EXPECT_THAT(script->sent.header_lines, Not(::testing::Contains(HasSubstr("Authorization"))));
  EXPECT_EQ(script->sent.proxy_user, "");

  client->SetUser("Aladdin");
  client->SetPassword("open sesame");
  client->SetProxyUser("proxy");
  client->SetProxyPassword("proxy secret");
  client->SendRequest(true);
  EXPECT_THAT(script->sent.header_lines, ::testing::Contains("Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="));
  EXPECT_EQ(script->sent.proxy_user, "proxy");
  EXPECT_EQ(script->sent.proxy_password, "proxy secret");
  EXPECT_EQ(client->GetHeader("Authorization"), "");  // credentials do not outlive the exchange
}

TEST(BasicAuthorization, CharactersAreLatin1BytesUnlessBeyondIt) {
  EXPECT_EQ(BasicAuthorization("\xC3\xA9", "x"), "Basic 6Tp4");      // é:x as Latin-1
  EXPECT_EQ(BasicAuthorization("\xD0\x96", "x"), "Basic 0JY6eA==");  // Ж:x as UTF-8
}

TEST(BasicAuthorization, EveryLengthModuloThreePadsAsBase64Does) {
  struct Case {
    const char* user;
    const char* password;
    const char* value;
  };
  for (const Case& c :
       {Case{"", "", "Basic Og=="}, Case{"fo", "o", "Basic Zm86bw=="}, Case{"fo", "ob", "Basic Zm86b2I="},
        Case{"foo", "ba", "Basic Zm9vOmJh"}, Case{"\xC3\xBF\xC3\xBE", "\x7F", "Basic //46fw=="}}) {
    EXPECT_EQ(BasicAuthorization(c.user, c.password), c.value) << c.user << ":" << c.password;
  }
}

TEST_F(ClientTest, TextOverloadSendsBodyAndCrLfInEncodingAndKeepsBody) {
  client->SetEncoding(TextEncoding::Cp1251);
  script->body = ToAnsi("Ответ").bytes();
  std::string reply;
  client->SendRequest("inputmessage=Привет", reply, true);
  EXPECT_EQ(script->sent.body, ToAnsi("inputmessage=Привет\r\n").bytes());
  EXPECT_EQ(reply, "Ответ");
  EXPECT_EQ(client->StringBody(), "inputmessage=Привет");
  EXPECT_TRUE(client->StreamBody().empty());
}

TEST_F(ClientTest, BytesAlreadyInStreamAreSentUnchanged) {
  client->SetStringBody("ignored");
  client->StreamBody() = {'r', 'a', 'w'};
  client->SendRequest(false);
  EXPECT_EQ(script->sent.body, "raw");
  EXPECT_TRUE(client->StreamBody().empty());
}

TEST_F(ClientTest, TransportFailureCarriesLibraryTextAndCode) {
  script->outcome = {.error_code = 7, .error_message = "Failed to connect: refused. \r\n"};
  script->body = "partial";
  client->StreamBody() = {'x'};
  std::string reply = "stale";
  EXPECT_EQ(ErrorOf([&] { client->SendRequest(reply, false); }), "Failed to connect: refused (код ошибки=7)");
  EXPECT_EQ(client->HTTPResponse().StatusCode(), -1);
  EXPECT_EQ(reply, "partial");
  EXPECT_TRUE(client->StreamBody().empty());
}

TEST_F(ClientTest, StatusOutsideSuccessFailsWithRussianStatusTextAfterReadingBody) {
  script->outcome = {.status_code = 404, .raw_headers = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n\r\n"};
  script->body = "no such page";
  std::string reply;
  EXPECT_EQ(ErrorOf([&] { client->SendRequest("q", reply, true); }),
            "Ресурс на сервере не найден (код ответа HTTP=404)");
  EXPECT_EQ(reply, "no such page");
  EXPECT_EQ(client->HTTPResponse().StatusCode(), 404);
  EXPECT_EQ(client->HTTPResponse().GetHeader("content-type"), "text/plain");
}

TEST_F(ClientTest, BadBodyReplacesFailureAndWritesNoDumps) {
  auto folder = std::filesystem::temp_directory_path() / ("http_client_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  client->SetLogEnabled(true);
  client->SetLogDirectory(folder.string());
  script->outcome = {.status_code = 500, .raw_headers = "HTTP/1.1 500 Oops\r\nContent-Type: application/json\r\n\r\n"};
  script->body = "{broken";
  std::string text = ErrorOf([&] { client->SendRequest(true); });
  EXPECT_THAT(text, ::testing::StartsWith("Некорректный ответ сервера\r\n"));
  EXPECT_FALSE(std::filesystem::exists(folder / "request.txt"));
  std::filesystem::remove_all(folder);
}

TEST_F(ClientTest, BinaryResponsesKeepBytesOnly) {
  script->body = std::string("\x00\x01", 2);
  client->SetBinaryResponseContent(true);
  client->SendRequest(true);
  EXPECT_EQ(client->HTTPResponse().StringBody(), "");
  EXPECT_EQ(client->HTTPResponse().StreamBody().size(), 2u);
}

TEST_F(ClientTest, MissingDumpFolderFailsWithFileError) {
  client->SetLogEnabled(true);
  client->SetLogDirectory("/nonexistent-folder-of-http-test");
  EXPECT_EQ(ErrorOf([&] { client->SendRequest(true); }),
            "Не удалось создать файл «/nonexistent-folder-of-http-test/request.txt»: Файл или папка не найдены");
}

TEST_F(ClientTest, DumpsWithoutFolderGoBesideTheModuleFile) {
  namespace fs = std::filesystem;
  fs::path folder = fs::read_symlink("/proc/self/exe").parent_path();
  client->SetLogEnabled(true);
  client->SendRequest(true);
  EXPECT_TRUE(fs::exists(folder / "request.txt"));
  EXPECT_TRUE(fs::exists(folder / "response.txt"));
  fs::remove(folder / "request.txt");
  fs::remove(folder / "response.txt");
}

TEST_F(ClientTest, DumpsReplacePlantedLinksAndNeverWriteThroughThem) {
  // The dump folder may be writable by every user: a link planted there must not redirect a dump.
  namespace fs = std::filesystem;
  fs::path folder = fs::temp_directory_path() / ("http_links_" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "victim-soft") << "keep";
  std::ofstream(folder / "victim-hard") << "keep";
  fs::create_symlink(folder / "victim-soft", folder / "request.txt");
  fs::create_hard_link(folder / "victim-hard", folder / "response.txt");
  client->SetLogEnabled(true);
  client->SetLogDirectory(folder.string());
  script->body = "answer";
  std::string reply;
  client->SendRequest("question", reply, true);
  auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(read(folder / "victim-soft"), "keep");
  EXPECT_EQ(read(folder / "victim-hard"), "keep");
  EXPECT_FALSE(fs::is_symlink(folder / "request.txt"));
  EXPECT_THAT(read(folder / "request.txt"), ::testing::EndsWith("question\r\n"));
  EXPECT_THAT(read(folder / "response.txt"), ::testing::EndsWith("answer"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names.size(), 4u) << "temporary files left behind";
  fs::remove_all(folder);
}

TEST_F(ClientTest, ClearEmptiesResponseToo) {
  client->SendRequest(true);
  EXPECT_EQ(client->HTTPResponse().StatusCode(), 200);
  client->Clear();
  EXPECT_EQ(client->HTTPResponse().StatusCode(), -1);
  EXPECT_EQ(client->URI(), "https://gw.example/cgi-bin/pay/index.cgi?own=1");
}

TEST(InternetErrorText, LibraryTextTrimmedThenCode) {
  EXPECT_EQ(THttpClient::InternetErrorText(99999), " (код ошибки=99999)");
  EXPECT_EQ(THttpClient::InternetErrorText(0), " (код ошибки=0)");
  EXPECT_EQ(THttpClient::InternetErrorText(7),
            "Не удалось подключиться к серверу (соединение отклонено или сервер недоступен) (код ошибки=7)");
  EXPECT_EQ(THttpClient::InternetErrorText(28, "Timeout... \t\r\n"), "Timeout (код ошибки=28)");
}

TEST(TextEncodingOfBodies, Cp1251AndUtf8) {
  THttpClient client;
  ByteStream stream{'o', 'l', 'd'};
  client.TextToStream("Ж€", stream);
  EXPECT_EQ(stream, (ByteStream{0xD0, 0x96, 0xE2, 0x82, 0xAC}));  // UTF-8, no byte-order mark
  client.SetEncoding(TextEncoding::Cp1251);
  client.TextToStream("Ж€", stream);
  EXPECT_EQ(stream, (ByteStream{0xC6, 0x88}));
  EXPECT_EQ(client.StreamToText(stream), "Ж€");
  EXPECT_EQ(client.StreamToText({}), "");
  client.SetEncoding(TextEncoding::Utf8);
  EXPECT_EQ(client.StreamToText({'a', 0xFF, 0xD0}), "a\uFFFD\uFFFD");
}

}  // namespace
}  // namespace halcyra
