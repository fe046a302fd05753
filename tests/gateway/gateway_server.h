#pragma once
// A loopback payment gateway for the tests: an HTTPS server and an HTTPS catalog host on
// 127.0.0.1 at ports of the system's choice. Every request is recorded; each path answers
// through a handler the test installs, unknown paths with 404.
#include <httplib.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace halcyra::test {

struct SeenRequest {
  std::string method;
  std::string path;
  std::string body;                            // raw bytes
  std::map<std::string, std::string> headers;  // names lower-cased
};

using Handler = std::function<void(const SeenRequest&, httplib::Response&)>;

class LoopbackServer {
 public:
  // HTTPS with this certificate and key, or plain HTTP when both are null.
  LoopbackServer(X509* certificate, EVP_PKEY* key);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // "127.0.0.1:port"
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }

  void On(const std::string& path, Handler handler);
  void Reset();  // forgets handlers and recorded requests
  std::vector<SeenRequest> Seen() const;

 private:
  void Serve(const httplib::Request& request, httplib::Response& response);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, Handler> handlers_;
  std::vector<SeenRequest> seen_;
};

// "BEGIN", the lines, "END", each ended by CR LF.
std::string ReplyBody(const std::vector<std::string>& lines);

// The signed document of the reply lines (each ended by CR LF, in CP1251), signed by `secretKey`
// (the gateway's by default). The document's own frame puts them between "BEGIN" and "END".
std::string SignedReply(const std::vector<std::string>& lines);
std::string SignedReplyBy(const std::vector<std::string>& lines, const void* secretKey);

// A handler answering with a signed reply of these lines.
Handler Answer(const std::vector<std::string>& lines);

// The message a request carries: the form field decoded, the signature checked with the point's
// public key, the text turned into UTF-8. Throws when any of it fails.
std::string RequestMessage(const SeenRequest& request);

// The lines of a message text, without their CR LF.
std::vector<std::string> MessageLines(const std::string& message);

}  // namespace halcyra::test
