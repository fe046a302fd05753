/*
 * Records what a client sends and answers it with signed replies. httplib calls Serve() on its own
 * threads while the test calls On(), Reset() and Seen() from another, so one mutex guards both the
 * handlers and the records. Answer() builds the usual handler; RequestMessage() and MessageLines()
 * take a recorded request back to plain lines.
 */
#include "tests/gateway/gateway_server.h"

#include <vesk.h>

#include <chrono>
#include <stdexcept>

#include "platform/text/ansi_text.h"
#include "platform/text/ascii_case.h"
#include "tests/gateway/gateway_keys.h"
#include "tools/gateway-emulator/exclusive_port.h"

namespace halcyra::test {
namespace {

// The test's own decoding of the form field, independent of the client's.
std::string FormFieldValue(const std::string& body, const std::string& name) {
  // The field must open the body, and the rest of the body is its value: "&" does not end it. For
  // name "f", "f=a%2Bb+c" gives "a+b c". A "%" without two characters after it is kept as it is.
  std::string prefix = name + "=";
  if (body.rfind(prefix, 0) != 0) throw std::runtime_error("no form field " + name);
  std::string value;
  for (size_t i = prefix.size(); i < body.size(); ++i) {
    char c = body[i];
    if (c == '+') {
      value += ' ';
    } else if (c == '%' && i + 2 < body.size()) {
      value += static_cast<char>(std::stoi(body.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      value += c;
    }
  }
  return value;
}

}  // namespace

LoopbackServer::LoopbackServer(X509* certificate, EVP_PKEY* key) {
  if (certificate == nullptr) {
    server_ = std::make_unique<httplib::Server>();
  } else {
    server_ = std::make_unique<httplib::SSLServer>(certificate, key);
  }
  auto serve = [this](const httplib::Request& request, httplib::Response& response) { Serve(request, response); };
  server_->Get(".*", serve);
  server_->Post(".*", serve);
  emulator::ListenAlone(*server_);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Waits for the listening thread to start, at most 1000 × 10 ms = 10 s.
  for (int i = 0; i < 1000 && !server_->is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

LoopbackServer::~LoopbackServer() {
  // stop() makes listen_after_bind() return; without the join, destroying a running std::thread
  // would end the process.
  server_->stop();
  thread_.join();
}

void LoopbackServer::On(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_[path] = std::move(handler);
}

void LoopbackServer::Reset() {
  std::lock_guard lock(mutex_);
  handlers_.clear();
  seen_.clear();
}

std::vector<SeenRequest> LoopbackServer::Seen() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

void LoopbackServer::Serve(const httplib::Request& request, httplib::Response& response) {
  SeenRequest seen{request.method, request.path, request.body, {}};
  for (const auto& [name, value] : request.headers) {
    // httplib adds these entries itself; the client did not send them.
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") {
      continue;
    }
    seen.headers[AsciiLowerText(name)] = value;
  }
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    // Recorded before the handler is looked up, so requests answered with 404 count too, and the
    // record is there before the client gets its reply.
    seen_.push_back(seen);
    auto it = handlers_.find(request.path);
    // Copied so that it runs after the lock is released: a handler may then call On() or Seen()
    // without a deadlock.
    if (it != handlers_.end()) handler = it->second;
  }
  if (!handler) {
    response.status = 404;
    response.set_content("no such page", "text/plain");
    return;
  }
  handler(seen, response);
}

std::string ReplyBody(const std::vector<std::string>& lines) {
  std::string body = "BEGIN\r\n";
  for (const std::string& line : lines) body += line + "\r\n";
  return body + "END\r\n";
}

std::string SignedReplyBy(const std::vector<std::string>& lines, const void* secretKey) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  // Converted before signing, because the signature covers the CP1251 bytes. `secretKey` must
  // point to a CryptKeyHandle.
  return Sign(ToAnsi(text).bytes(), *static_cast<const CryptKeyHandle*>(secretKey));
}

std::string SignedReply(const std::vector<std::string>& lines) { return SignedReplyBy(lines, &Keys().gatewaySecret); }

Handler Answer(const std::vector<std::string>& lines) {
  // Signed once, when the handler is made: a signing failure throws in the test's thread, and each
  // reply has the same bytes.
  std::string reply = SignedReply(lines);
  return [reply](const SeenRequest&, httplib::Response& response) { response.set_content(reply, "text/plain"); };
}

std::string RequestMessage(const SeenRequest& request) {
  std::string body = request.body;
  if (body.size() < 2 || body.substr(body.size() - 2) != "\r\n") {
    throw std::runtime_error("request body without its closing CR LF");
  }
  // The closing CR LF is not part of the form value and would otherwise end up in the signed
  // document.
  body.resize(body.size() - 2);
  return FromAnsiBytes(VerifiedText(FormFieldValue(body, "inputmessage")));
}

// "A=1\r\nB=2\r\n" gives "A=1" and "B=2", with `pos` going 0, 5, 10. An empty message gives no
// lines, a blank line stays as an empty string, and an unfinished last line throws.
std::vector<std::string> MessageLines(const std::string& message) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < message.size()) {
    size_t end = message.find("\r\n", pos);
    if (end == std::string::npos) throw std::runtime_error("message line without CR LF");
    lines.push_back(message.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

}  // namespace halcyra::test
