/*
 * Starts the gateway emulator as a child process with freshly made keys, then acts as its client
 * over HTTPS and plain HTTP. The point's keys must exist before the start, because the child gets
 * the public half on its command line; the gateway's key and certificate are known only once the
 * ready file appears. A request passes through Post, PostText and PostRaw, gaining CP1251 text, a
 * signature and form encoding on the way, and ReadReply verifies and splits the answer. The Crypt_
 * calls here all run under VeskLock.
 */
#include "tests/gateway_emulator/emulator_fixture.h"

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "driver/support/ansi_text.h"
#include "tools/gateway-emulator/request_check.h"
#include "tools/gateway-emulator/signing.h"

// Handed to posix_spawn, so a variable set with setenv before construction reaches the child.
extern char** environ;

namespace halcyra::emulator::testing {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, with no error raised here.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Without an answer the status stays -1 and only the error is filled in, so tests can tell a
// transport failure from an HTTP error status.
HttpResult FromResult(const httplib::Result& result) {
  HttpResult out;
  if (!result) {
    out.error = httplib::to_string(result.error());
    return out;
  }
  out.status = result->status;
  out.body = result->body;
  out.content_length = result->get_header_value("Content-Length");
  out.transfer_encoding = result->get_header_value("Transfer-Encoding");
  return out;
}

}  // namespace

// Takes the lock itself, so PostText calls it without holding one.
std::string SignText(const std::string& cp1251, const CryptKeyHandle& key) {
  std::lock_guard lock(VeskLock());
  // The signed document is longer than its text; the extra 4096 bytes leave room for what signing
  // adds.
  std::vector<char> output(cp1251.size() + 4096);
  const int written = Crypt_Sign(cp1251.data(), static_cast<int>(cp1251.size()), output.data(),
                                 static_cast<int>(output.size()), &key);
  if (written <= 0) throw std::runtime_error("Crypt_Sign: " + std::to_string(written));
  return std::string(output.data(), static_cast<size_t>(written));
}

EmulatorProcess::EmulatorProcess(const std::vector<std::string>& extra_args) {
  // An array, not a pointer to a literal, because mkdtemp writes the final name over the X's.
  char pattern[] = "/tmp/gateway-emulator-test.XXXXXX";
  if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
  dir_ = pattern;
  MakeKeyFiles(kPointSerial, "POINT 7701", 512, dir_ + "/secret.key", "point pass", dir_ + "/point-public.key");
  {
    std::lock_guard lock(VeskLock());
    // Must come before the first key is opened; the destructor releases it after both keys are
    // closed.
    AcquireVesk();
    if (Crypt_OpenSecretKeyFromFile(CRYPT_ENGINE_SOFTWARE, (dir_ + "/secret.key").c_str(), "point pass",
                                    &point_secret_) < 0) {
      throw std::runtime_error("cannot open the point's secret key");
    }
  }

  std::vector<std::string> args = {GATEWAY_EMULATOR_PROGRAM, "--sd", kSd, "--ap", kAp, "--op", kOp,
                                   "--point-public-key", dir_ + "/point-public.key",
                                   "--gateway-key-serial", std::to_string(kGatewaySerial), "--key-bits", "512",
                                   "--state-dir", dir_ + "/state"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  // These pointers lead into the strings of args, so args must not change from here until the
  // spawn. The closing null marks the end of the list.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard output goes to the file; standard error stays that of the test run.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (dir_ + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so anything but 0 is a failure.
  if (spawned != 0) throw std::runtime_error("cannot start " + args[0]);

  const std::string ready_file = dir_ + "/state/ready.json";
  // Waits up to 600 × 50 ms = 30 s, and gives up early if the child has exited. When time runs
  // out, the parse below gets an empty text and throws.
  for (int i = 0; i < 600 && !fs::exists(ready_file); ++i) {
    if (!Alive()) throw std::runtime_error("the emulator exited at start-up");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ready_ = nlohmann::json::parse(ReadFile(ready_file));
  std::lock_guard lock(VeskLock());
  const std::string gateway_key = ready_["gateway_public_key"];
  if (Crypt_OpenPublicKeyFromFile(CRYPT_ENGINE_SOFTWARE, gateway_key.c_str(), kGatewaySerial, &gateway_public_,
                                  nullptr) < 0) {
    throw std::runtime_error("cannot open the gateway's public key");
  }
}

EmulatorProcess::~EmulatorProcess() {
  // After Alive has reaped the child, pid_ is -1, and kill with -1 would signal every process this
  // user may signal. The wait that follows keeps the folder from being removed under a running
  // child.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  {
    std::lock_guard lock(VeskLock());
    Crypt_CloseKey(&point_secret_);
    Crypt_CloseKey(&gateway_public_);
    ReleaseVesk();
  }
  // The error_code overload reports failure without throwing, which matters in a destructor.
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

bool EmulatorProcess::Alive() {
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs, so only a finished child matches.
  if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;  // reaped: never signal it again
  return pid_ > 0;
}

// Any method other than POST and PUT is sent as GET, and the body is then dropped.
HttpResult EmulatorProcess::Control(const std::string& method, const std::string& path, const std::string& body) {
  httplib::Client client("127.0.0.1", http_port());
  client.set_read_timeout(20, 0);
  if (method == "POST") return FromResult(client.Post(path.c_str(), body, "text/plain"));
  if (method == "PUT") return FromResult(client.Put(path.c_str(), body, "application/xml"));
  return FromResult(client.Get(path.c_str()));
}

// Throws on refusal, so a misspelt fault ends the test instead of letting it run without one.
// Tests that expect a refusal call Control.
void EmulatorProcess::Fault(const std::string& spec) {
  const HttpResult result = Control("POST", "/control/fault", spec);
  if (result.status != 200) throw std::runtime_error("fault " + spec + " refused: " + result.body);
}

void EmulatorProcess::ClearFaults() {
  if (Control("POST", "/control/clear").status != 200) throw std::runtime_error("cannot clear faults");
}

HttpResult EmulatorProcess::Catalog(const std::string& path) {
  httplib::Client client("127.0.0.1", http_port());
  client.set_read_timeout(20, 0);
  return FromResult(client.Get(path.c_str()));
}

// The order is part of the contract: the gateway checks it, and tests replace fields by index, 0
// for SD to 5 for ACCEPT_KEYS, with `more` starting at 6.
MessageFields EmulatorProcess::Message(const std::string& session, const MessageFields& more) const {
  MessageFields fields = {{"SD", kSd},           {"AP", kAp},           {"OP", kOp},
                          {"DATE", GatewayDate()}, {"SESSION", session}, {"ACCEPT_KEYS", std::to_string(kGatewaySerial)}};
  fields.insert(fields.end(), more.begin(), more.end());
  return fields;
}

Reply EmulatorProcess::Post(const std::string& path, const MessageFields& fields, const CryptKeyHandle* key,
                            int read_timeout_seconds) {
  std::string text;
  // Fields are joined as UTF-8 in list order, each ended by CR LF, and converted to CP1251 as one
  // text.
  for (const auto& field : fields) text += field.name + "=" + field.value + "\r\n";
  return PostText(path, ToAnsi(text).bytes(), key, read_timeout_seconds);
}

Reply EmulatorProcess::PostText(const std::string& path, const std::string& cp1251, const CryptKeyHandle* key,
                                int read_timeout_seconds) {
  const std::string document = SignText(cp1251, key ? *key : point_secret_);
  return ReadReply(PostRaw(path, "inputmessage=" + FormEncode(document) + "\r\n",
                           "application/x-www-form-urlencoded", read_timeout_seconds));
}

HttpResult EmulatorProcess::PostRaw(const std::string& path, const std::string& body, const std::string& content_type,
                                    int read_timeout_seconds, bool trust_certificate) {
  httplib::SSLClient client("127.0.0.1", https_port());
  if (trust_certificate) client.set_ca_cert_path(ready_["certificate"].get<std::string>().c_str());
  // Verification stays on even when no certificate is given, so that case fails the handshake.
  client.enable_server_certificate_verification(true);
  client.set_connection_timeout(10, 0);
  client.set_read_timeout(read_timeout_seconds, 0);
  return FromResult(client.Post(path.c_str(), body, content_type.c_str()));
}

Reply EmulatorProcess::ReadReply(HttpResult http) {
  Reply reply;
  reply.http = std::move(http);
  // Any other status leaves verified at 1 and the fields empty, so verified == 0 also implies
  // status 200.
  if (reply.http.status != 200) return reply;
  {
    std::lock_guard lock(VeskLock());
    reply.verified = Crypt_Verify(reply.http.body.data(), static_cast<int>(reply.http.body.size()), nullptr, nullptr,
                                  &gateway_public_);
  }
  // Lines between the first BEGIN and the last END, as the driver takes them.
  std::vector<std::string> lines;
  std::istringstream in(reply.http.body);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  size_t first = 0;
  while (first < lines.size() && lines[first] != "BEGIN") ++first;
  // Searching from the end takes the last END. For lines head, BEGIN, A=1, END, tail: first is 1,
  // last becomes 4, and the loop below reads index 2 alone. With no END, last falls back to first
  // and has_end stays false.
  size_t last = lines.size();
  while (last > first && lines[last - 1] != "END") --last;
  reply.has_begin = first < lines.size();
  reply.has_end = reply.has_begin && last > first + 1;
  if (!reply.has_begin || !reply.has_end) return reply;
  for (size_t i = first + 1; i + 1 < last; ++i) {
    const size_t equals = lines[i].find('=');
    // A line without '=' is kept whole as a name; this is how XML replies show up in fields.
    // Otherwise the first '=' splits, so a value may hold more of them.
    if (equals == std::string::npos) {
      reply.fields.push_back({FromAnsiBytes(lines[i]), ""});
    } else {
      reply.fields.push_back({FromAnsiBytes(lines[i].substr(0, equals)), FromAnsiBytes(lines[i].substr(equals + 1))});
    }
  }
  return reply;
}

std::vector<nlohmann::json> EmulatorProcess::LogLines() const {
  std::vector<nlohmann::json> lines;
  std::istringstream in(ReadFile(ready_["request_log"].get<std::string>()));
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

std::string EmulatorProcess::NewSession() {
  static std::mt19937 random(std::random_device{}());
  char text[16];
  // Pads to ten digits, so 42 becomes 0000000042; the largest value, 2147483646, has ten already
  // and fits the buffer with its ending zero.
  std::snprintf(text, sizeof text, "%.10u", static_cast<unsigned>(random() % 2147483647u));
  return text;
}

}  // namespace halcyra::emulator::testing
