// The WinINet exchange and the catalog download against the Linux gateway emulator, which the
// wrapper script starts and describes in HALCYRA_TEST_* variables; the wrapper has made the
// emulator's self-signed certificate a trusted root of the test's Wine prefix, as an installer would.
// The driver's headers come first: the platform's header defines DELETE as a macro.
#include "driver/catalog/catalog_errors.h"
#include "driver/gateway/file_download.h"
#include "driver/http/http_client.h"
#include "driver/http/http_transport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace halcyra {
namespace {

// An unset and an empty variable count alike as missing. The exception names the variable, so a
// run without the wrapper fails with that name rather than with a puzzling connection error.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') throw std::runtime_error(std::string(name) + " is not set");
  return value;
}

// Text that doesn't start with a number makes std::stoul throw, which also fails the test.
uint32_t Port(const char* name) { return static_cast<uint32_t>(std::stoul(Environment(name))); }

// Binary mode keeps line ends as stored, so sizes and contents compare exactly. A file that can't
// be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WinInetExchange : public ::testing::Test {
 protected:
  // The emulator outlives a single test, so a fault left set would hit the next one. TearDown runs
  // even after a failed ASSERT in the test body.
  void TearDown() override { Control("/control/clear", ""); }

  // Fills the gaps in the caller's request, changing it in place, and sends it through a new
  // transport. Build a fresh request per call, since the header line is appended each time.
  static TransportOutcome Run(TransportRequest& request, ByteStream& body) {
    request.host = "localhost";  // the platform's TLS here takes names, not loopback addresses
    // Port 0 means "not chosen": `secure` then picks between the emulator's two ports.
    if (request.port == 0) request.port = Port(request.secure ? "HALCYRA_TEST_HTTPS_PORT" : "HALCYRA_TEST_HTTP_PORT");
    if (request.method.empty()) request.method = "POST";
    // The platform keeps connections for reuse across exchanges; a fault of the emulator's TLS
    // side only shows on a new one.
    request.header_lines.push_back("Connection: close");
    return NewPlatformTransport()->Exchange(request, body);
  }

  // The emulator's control interface, over the plain exchange under test.
  static void Control(const std::string& path, const std::string& text) {
    TransportRequest request;
    request.object = path;
    ByteStream sent(text.begin(), text.end());
    // The request keeps only a pointer, so `sent` must live until Run returns.
    request.body = &sent;
    ByteStream answer;
    TransportOutcome outcome = Run(request, answer);
    // ASSERT leaves just this helper; the calling test goes on with the failure recorded.
    ASSERT_EQ(outcome.error_code, 0) << outcome.error_message;
    ASSERT_EQ(outcome.status_code, 200) << std::string(answer.begin(), answer.end());
  }

  static std::string Text(const ByteStream& bytes) { return {bytes.begin(), bytes.end()}; }
};

constexpr const char* kPointInfo = "/cgi-bin/get_point_info/get_point_info.cgi";

TEST_F(WinInetExchange, PostsOverHttpsAndHandsOnStatusHeadersAndBody) {
  TransportRequest request;
  request.secure = true;
  request.object = kPointInfo;
  request.header_lines = {"Content-Type: application/x-www-form-urlencoded", "X-Test: one"};
  ByteStream sent{'i', 'n', 'p', 'u', 't', 'm', 'e', 's', 's', 'a', 'g', 'e', '=', 'x'};
  request.body = &sent;
  ByteStream body;
  TransportOutcome outcome = Run(request, body);
  ASSERT_EQ(outcome.error_code, 0) << outcome.error_message;
  EXPECT_EQ(outcome.status_code, 200);
  EXPECT_TRUE(outcome.raw_headers.starts_with("HTTP/1.1 200 OK\r\n")) << outcome.raw_headers;
  // The raw headers are expected with their closing blank line, so the last field, too, ends in a
  // line break.
  EXPECT_TRUE(outcome.raw_headers.ends_with("\r\n\r\n")) << outcome.raw_headers;
  EXPECT_NE(outcome.raw_headers.find("Content-Type: text/plain; charset=windows-1251\r\n"), std::string::npos);
  EXPECT_NE(Text(body).find("BEGIN\r\nERROR="), std::string::npos) << Text(body);
}

TEST_F(WinInetExchange, NotFoundIsAnAnswerWithItsStatusNotAFailure) {
  TransportRequest request;
  request.secure = true;
  request.object = "/nowhere";
  ByteStream body;
  TransportOutcome outcome = Run(request, body);
  // error_code tells whether an exchange took place and status_code what the server said, so a 404
  // comes with error_code 0.
  ASSERT_EQ(outcome.error_code, 0) << outcome.error_message;
  EXPECT_EQ(outcome.status_code, 404);
  EXPECT_NE(Text(body).find("404"), std::string::npos);
}

TEST_F(WinInetExchange, UntrustedCertificateFailsAndSaysWhyEvenWithAnExtraBundle) {
  Control("/control/fault", "untrusted");
  for (bool with_bundle : {false, true}) {
    TransportRequest request;
    request.secure = true;
    request.object = kPointInfo;
    // The bundle holds the emulator's certificate setting, yet the exchange must still fail: on
    // this platform the extra bundle doesn't widen trust.
    if (with_bundle) request.settings.extra_ca_bundle = Environment("HALCYRA_TEST_CERTIFICATE");
    ByteStream body;
    TransportOutcome outcome = Run(request, body);
    EXPECT_NE(outcome.error_code, 0) << "an untrusted server must never answer: " << outcome.status_code;
    EXPECT_EQ(outcome.status_code, 0);
    EXPECT_TRUE(body.empty());
    // Compares two truths: without a bundle the message must not mention the setting, with one it
    // must.
    EXPECT_EQ(outcome.error_message.find("HALCYRA_CA_BUNDLE") != std::string::npos, with_bundle)
        << outcome.error_message;
  }
}

TEST_F(WinInetExchange, SilentServerTimesOutAfterTheReceiveWait) {
  Control("/control/fault", "slow*1=6");
  TransportRequest request;
  request.secure = true;
  request.object = kPointInfo;
  // Shorter than the server's 6 s delay, so the wait runs out first.
  request.settings.receive_timeout = std::chrono::seconds(2);
  ByteStream body;
  TransportOutcome outcome = Run(request, body);
  // Without the wait the answer would come after 6 s and succeed. Windows names the failure a
  // time-out (12002); Wine reports the connection it dropped (12030).
  EXPECT_TRUE(outcome.error_code == 12002 || outcome.error_code == 12030) << outcome.error_code;
  EXPECT_FALSE(outcome.error_message.empty());
  EXPECT_TRUE(body.empty());
}

TEST_F(WinInetExchange, RefusedConnectionFailsWithTheLibraryText) {
  Control("/control/fault", "refuse");
  TransportRequest request;
  request.secure = true;
  request.object = kPointInfo;
  ByteStream body;
  TransportOutcome outcome = Run(request, body);
  EXPECT_NE(outcome.error_code, 0);
  EXPECT_EQ(outcome.status_code, 0);
  // The transport adds nothing of its own: its message equals the library's text for the same
  // code.
  EXPECT_EQ(outcome.error_message, TransportErrorMessage(outcome.error_code));
  EXPECT_FALSE(outcome.error_message.empty()) << outcome.error_code;
  // The text the host is shown: the platform's message, trimmed, then the code.
  std::string shown = THttpClient::InternetErrorText(outcome.error_code);
  EXPECT_TRUE(shown.ends_with(" (код ошибки=" + std::to_string(outcome.error_code) + ")")) << shown;
  EXPECT_GT(shown.find(" (код"), 0u) << shown;
  // Looks at the character just before the suffix, where the message's closing full stop must have
  // been trimmed.
  EXPECT_NE(shown[shown.find(" (код") - 1], '.') << shown;
  // A code without a platform message leaves the suffix alone, with its leading space.
  EXPECT_EQ(THttpClient::InternetErrorText(99999), " (код ошибки=99999)");
}

TEST_F(WinInetExchange, BodyAndHeaderLinesBeyondTheirCapsFail) {
  struct Case {
    size_t max_body;
    size_t max_header_lines;
    const char* text;
  };
  // Each case tightens one cap and leaves the other wide: 100 bytes with 1000 lines, then 1 MiB (1
  // << 20) with 2 lines. The expected text shows which cap stopped the exchange.
  for (const Case& c : {Case{100, 1000, "HALCYRA_HTTP_MAX_BODY_MB"}, Case{size_t{1} << 20, 2, "строк заголовков"}}) {
    TransportRequest request;
    request.secure = true;
    request.object = kPointInfo;
    request.settings.max_body_bytes = c.max_body;
    request.settings.max_header_lines = c.max_header_lines;
    ByteStream body;
    TransportOutcome outcome = Run(request, body);
    EXPECT_NE(outcome.error_code, 0);
    EXPECT_NE(outcome.error_message.find(c.text), std::string::npos) << outcome.error_message;
    // Part of the body may have been stored before the failure, but not more than the cap.
    EXPECT_LE(body.size(), c.max_body);
  }
}

class CountingProgress : public IDownloadProgress {
 public:
  int64_t Min() const override { return 0; }
  void SetMax(int64_t maximum) override { max = maximum; }
  void SetPosition(int64_t value) override { position = value; }
  void StepBy(int64_t delta) override {
    // Adds to the last position set. Without an earlier SetPosition(0) the count would start at -1
    // and end one short of the file size.
    position += delta;
    ++steps;
    largest_step = std::max(largest_step, delta);
  }
  void ProcessMessages() override { ++pumps; }

  // -1 marks a value that was not set, which 0 could not.
  int64_t max = -1;
  int64_t position = -1;
  int64_t largest_step = 0;
  int steps = 0;
  int pumps = 0;
};

// Gives each test a target file of its own, named after the test and filled with known text, and
// inherits the clearing of faults.
class CatalogDownload : public WinInetExchange {
 protected:
  static std::string Url(const char* path) {
    return "http://localhost:" + Environment("HALCYRA_TEST_HTTP_PORT") + path;
  }
  std::string Target() const { return Environment("HALCYRA_TEST_FOLDER") + "\\" + name_; }
  void SetUp() override {
    name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // test body starts.
    std::ofstream(Target(), std::ios::binary) << "last good file";
  }
  std::string name_;
};

TEST_F(CatalogDownload, StreamsTheFileInChunksWithProgress) {
  CountingProgress progress;
  DownloadFile(Url("/xml_cfg/ru_operators.xml"), Target(), &progress);
  std::string stored = ReadAll(Target());
  EXPECT_NE(stored.find("<?xml"), std::string::npos);
  EXPECT_EQ(progress.max, static_cast<int64_t>(stored.size()));
  EXPECT_EQ(progress.position, progress.max);
  EXPECT_LE(progress.largest_step, 1024);
  // Chunks of at most 1024 bytes need at least this many steps: 2500 bytes take three, and 2500 /
  // 1024 gives 2.
  EXPECT_GE(progress.steps, static_cast<int>(stored.size() / 1024));
  EXPECT_EQ(progress.pumps, progress.steps);
}

TEST_F(CatalogDownload, FailuresLeaveTheLastGoodFile) {
  struct Case {
    const char* fault;
    const char* text;
  };
  for (const Case& c : {Case{"no-content-length", "Code: 12150."}, Case{"not-found", "кодом 404"},
                        Case{"truncate@catalog", "System Error.  Code: "}}) {
    SCOPED_TRACE(c.fault);
    // Clears the previous case's fault first, so that each failure has one cause.
    Control("/control/clear", "");
    Control("/control/fault", c.fault);
    try {
      // Also runs the download without a progress object.
      DownloadFile(Url("/xml_cfg/ru_operators.xml"), Target(), nullptr);
      ADD_FAILURE() << "no failure";
    } catch (const SystemError& e) {
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
    // The target must keep its text even if the transfer fails after it has begun.
    EXPECT_EQ(ReadAll(Target()), "last good file");
  }
}

TEST_F(CatalogDownload, OnlyWebAddressesAreFetched) {
  // This address names a file that exists, so the failure can't come from a missing source.
  EXPECT_THROW(DownloadFile("file:///" + Target(), Target() + ".copy", nullptr), SystemError);
  EXPECT_THROW(DownloadFile("ftp://localhost/x", Target() + ".copy", nullptr), SystemError);
}

TEST_F(CatalogDownload, CopyReplacesTheTargetWhole) {
  std::string source = Target() + ".source";
  std::ofstream(source, std::ios::binary) << "new catalog";
  EXPECT_TRUE(ReplaceFileWithCopy(source, Target()));
  // The new text has 11 characters and the old 14, so writing over the old file without cutting it
  // would leave "ile" at the end.
  EXPECT_EQ(ReadAll(Target()), "new catalog");
  // A missing source is reported by the return value, and the target keeps what the first copy put
  // there.
  EXPECT_FALSE(ReplaceFileWithCopy(source + ".missing", Target()));
  EXPECT_EQ(ReadAll(Target()), "new catalog");
}

}  // namespace
}  // namespace halcyra
