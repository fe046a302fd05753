#include "tools/gateway-emulator/emulator.h"

#include <fcntl.h>
#include <httplib.h>
#include <openssl/ssl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/gateway-emulator/catalog.h"
#include "tools/gateway-emulator/exclusive_port.h"
#include "tools/gateway-emulator/gateway.h"
#include "tools/gateway-emulator/point_info.h"
#include "tools/gateway-emulator/request_log.h"
#include "tools/gateway-emulator/sessions.h"
#include "tools/gateway-emulator/state_folder.h"
#include "tools/gateway-emulator/templates.h"
#include "tools/gateway-emulator/tls.h"

namespace halcyra::emulator {
namespace {

// Both servers bind to this address, so they can be reached only from the same machine.
constexpr char kLoopback[] = "127.0.0.1";
constexpr size_t kMaxRequestBody = 1 << 20;
constexpr size_t kChunk = 1024;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read '" + path + "'");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes a whole file without following a link planted in its place; replaces it atomically.
void WriteFileAtomically(const std::string& path, const std::string& content) {
  // The process id keeps two running emulators from writing to the same temporary file. It lies
  // beside the target, so the rename stays within one file system.
  const std::string temporary = path + ".tmp." + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write '" + temporary + "'");
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    // A result of 0 counts as a failure too, since the loop would otherwise make no progress.
    if (n <= 0) {
      ::close(fd);
      ::unlink(temporary.c_str());
      throw std::runtime_error("cannot write '" + temporary + "'");
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    throw std::runtime_error("cannot rename '" + temporary + "' to '" + path + "'");
  }
}

IncomingRequest ToIncoming(const httplib::Request& request) {
  return {request.method, request.path, request.get_header_value("Content-Type"),
          request.get_header_value("User-Agent"), request.body};
}

void Send(const Answer& answer, httplib::Response& response) {
  response.status = answer.status;
  // The content providers below run after the handler has returned, when answer is gone, so they
  // share ownership of a copy of the body.
  auto body = std::make_shared<std::string>(answer.body);
  if (answer.truncate) {
    const size_t half = body->size() / 2;
    // The full size is announced but only half is sent. For a body of 101 bytes the client gets
    // 50, then the provider returns false and the connection ends early. Truncation takes
    // precedence when chunked is set as well.
    response.set_content_provider(body->size(), answer.content_type,
                                  [body, half](size_t offset, size_t length, httplib::DataSink& sink) {
                                    if (offset >= half) return false;  // the connection breaks here
                                    return sink.write(body->data() + offset, std::min(length, half - offset));
                                  });
  } else if (answer.chunked) {
    response.set_chunked_content_provider(answer.content_type, [body](size_t offset, httplib::DataSink& sink) {
      // Each call hands out at most 1024 bytes: a body of 2500 goes out as 1024, 1024 and 452, and
      // the next call ends the answer with done().
      if (offset < body->size()) return sink.write(body->data() + offset, std::min(kChunk, body->size() - offset));
      sink.done();
      return true;
    });
  } else {
    response.set_content(*body, answer.content_type);
  }
}

void SendJson(httplib::Response& response, int status, const nlohmann::ordered_json& value) {
  response.status = status;
  response.set_content(value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", "application/json");
}

}  // namespace

struct Emulator::State {
  explicit State(const std::string& wanted_state_dir) : folder(wanted_state_dir), state_dir(folder.path()) {}
  StateFolder folder;  // first in, last out: a temporary one goes once nothing writes there
  TlsIdentity trusted;
  TlsIdentity impostor;
  std::unique_ptr<Signer> signer;
  std::unique_ptr<RequestLog> log;
  PointInfo point_info;
  std::unique_ptr<Catalog> catalog;
  std::unique_ptr<SessionStore> sessions;
  TemplateStore templates;
  std::unique_ptr<Gateway> gateway;
  std::string state_dir;
  std::string certificate_file;
  std::string gateway_public_key;
  std::string log_file;
  std::string ready_file;
};

Emulator::Emulator(EmulatorOptions options)
    : options_(std::move(options)), state_(std::make_unique<State>(options_.state_dir)) {
  State& s = *state_;

  if (!options_.certificate_file.empty()) {
    s.trusted = TlsIdentity::Load(options_.certificate_file, options_.certificate_key_file);
    s.certificate_file = options_.certificate_file;
  } else {
    s.trusted = TlsIdentity::MakeSelfSigned("gateway-emulator 127.0.0.1");
    s.certificate_file = s.state_dir + "/certificate.pem";
    WriteFileAtomically(s.certificate_file, s.trusted.CertificatePem());
  }
  s.impostor = TlsIdentity::MakeSelfSigned("gateway-emulator impostor");

  if (options_.signing.own_secret_file.empty()) {
    s.gateway_public_key = s.state_dir + "/gateway-public.key";
    ::unlink(s.gateway_public_key.c_str());  // the library adds to an existing file
    options_.signing.own_public_out = s.gateway_public_key;
  } else {
    s.gateway_public_key = options_.gateway_public_key_file;
  }
  s.signer = std::make_unique<Signer>(options_.signing);

  s.log_file = options_.log_file.empty() ? s.state_dir + "/requests.jsonl" : options_.log_file;
  s.log = std::make_unique<RequestLog>(s.log_file);

  const std::string point_file =
      options_.point_info_file.empty() ? options_.catalog_dir + "/point_info.xml" : options_.point_info_file;
  std::string reason;
  if (!s.point_info.Load(ReadFile(point_file), reason)) throw std::runtime_error(point_file + ": " + reason);
  s.sessions = std::make_unique<SessionStore>(std::chrono::seconds(options_.settle_seconds));

  // The catalog host first: the control interface must answer whatever the HTTPS side does.
  http_ = std::make_unique<httplib::Server>();
  ListenAlone(*http_);
  http_port_ = options_.http_port == 0 ? http_->bind_to_any_port(kLoopback)
                                       : (http_->bind_to_port(kLoopback, options_.http_port) ? options_.http_port : -1);
  if (http_port_ <= 0)
    throw std::runtime_error("cannot listen on " + std::string(kLoopback) + " port " +
                             std::to_string(options_.http_port));
  https_port_ = options_.https_port;

  for (auto& fault : options_.faults) faults_.Add(fault);
  StartHttps(false);  // binds, which fixes https_port_; serving waits for the gateway

  const std::string origin = "https://" + options_.host + ":" + std::to_string(https_port_);
  s.catalog = std::make_unique<Catalog>(options_.catalog_dir, options_.file_origin, origin);
  s.gateway = std::make_unique<Gateway>(
      GatewayParts{*s.signer, *s.catalog, s.point_info, *s.sessions, s.templates, faults_, *s.log, options_.codes});
  try {
    StartServing();
  } catch (...) {
    Shutdown();
    throw;
  }
}

void Emulator::StartServing() {
  State& s = *state_;
  // The control routes go in before the ones from Serve. The library tries handlers in the order
  // they were added, so the ".*" patterns would otherwise take requests for /control.
  AddControl(*http_);
  Serve(*http_, false);
  http_->set_payload_max_length(kMaxRequestBody);
  StartHttps(true);
  http_thread_ = std::thread([this] { http_->listen_after_bind(); });
  // Waits at most 1000 times 5 ms, about 5 seconds, and goes on without an error if the server is
  // not running by then.
  for (int i = 0; i < 1000 && !http_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  SyncListening();

  s.ready_file = options_.ready_file.empty() ? s.state_dir + "/ready.json" : options_.ready_file;
  // Written last, so a program that waits for this file finds the ports bound and the gateway in
  // place.
  WriteReady();
}

Emulator::~Emulator() { Shutdown(); }

void Emulator::Shutdown() {
  // Set before anything is stopped: it is the condition that releases handlers in Pause, and
  // SyncListening does nothing once it is true.
  closing_ = true;
  {
    // Taking the mutex after setting closing_ means that a handler in Pause has either seen the
    // new value or is already waiting for the notification. Without it the wake-up could be
    // missed.
    std::lock_guard lock(stop_mutex_);
    stop_requested_ = true;
  }
  stop_signal_.notify_all();
  // The waiting handlers are woken before this, because joining the server threads would otherwise
  // last until their delays run out.
  StopHttps();
  if (http_) {
    http_->stop();
    if (http_thread_.joinable()) http_thread_.join();
  }
}

// Binds and serves as two separate steps, each skipped when already done, so it can be called
// repeatedly. The constructor passes false to learn the port before there is a gateway; later
// calls pass true. The mutex keeps control requests from starting and stopping the server at the
// same time.
void Emulator::StartHttps(bool serve) {
  std::lock_guard lock(listen_mutex_);
  if (!https_) BindHttps();
  if (serve && !https_thread_.joinable()) {
    // The thread gets the server's address and does not read https_. StopHttps joins the thread
    // before it resets https_, so the address stays valid while it is used.
    https_thread_ = std::thread([server = https_.get()] { server->listen_after_bind(); });
    for (int i = 0; i < 1000 && !https_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void Emulator::BindHttps() {
  auto server = std::make_unique<httplib::SSLServer>([this](SSL_CTX& context) {
    SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION);
    // The certificate is picked per handshake, so the untrusted fault acts on the next
    // connection without a restart.
    SSL_CTX_set_cert_cb(
        &context,
        [](SSL* ssl, void* arg) -> int {
          auto* self = static_cast<Emulator*>(arg);
          const TlsIdentity& identity =
              self->faults_.Has(FaultKind::untrusted) ? self->state_->impostor : self->state_->trusted;
          return SSL_use_certificate(ssl, identity.certificate.get()) == 1 &&
                 SSL_use_PrivateKey(ssl, identity.key.get()) == 1;
        },
        this);
    // An impostor does not hold the gateway's sessions: while the untrusted fault is on, a
    // client's ticket is not taken up and the handshake shows the impostor's certificate.
    SSL_CTX_set_session_cache_mode(&context, SSL_SESS_CACHE_OFF);
    SSL_CTX_set_session_ticket_cb(
        &context, nullptr,
        [](SSL*, SSL_SESSION*, const unsigned char*, size_t, SSL_TICKET_STATUS status, void* arg) -> SSL_TICKET_RETURN {
          auto* self = static_cast<Emulator*>(arg);
          if (self->faults_.Has(FaultKind::untrusted)) return SSL_TICKET_RETURN_IGNORE_RENEW;
          if (status == SSL_TICKET_SUCCESS) return SSL_TICKET_RETURN_USE;
          if (status == SSL_TICKET_SUCCESS_RENEW) return SSL_TICKET_RETURN_USE_RENEW;
          return SSL_TICKET_RETURN_IGNORE_RENEW;  // no ticket, or one that does not decrypt
        },
        this);
    return true;
  });
  if (!server->is_valid()) throw std::runtime_error("cannot set up TLS");
  server->set_payload_max_length(kMaxRequestBody);
  ListenAlone(*server);
  Serve(*server, true);
  int port = https_port_;
  if (port == 0) {
    port = server->bind_to_any_port(kLoopback);
  } else if (!server->bind_to_port(kLoopback, port)) {
    port = -1;
  }
  if (port <= 0)
    throw std::runtime_error("cannot listen on " + std::string(kLoopback) + " port " + std::to_string(https_port_));
  https_port_ = port;
  https_ = std::move(server);
}

void Emulator::StopHttps() {
  std::lock_guard lock(listen_mutex_);
  if (!https_) return;
  // The order is stop, join, reset, because the thread uses the server until listen_after_bind
  // returns. This must not be called from an HTTPS handler, as the join would wait for that
  // handler itself; the control routes are therefore on the HTTP server only.
  https_->stop();
  if (https_thread_.joinable()) https_thread_.join();
  https_.reset();
}

void Emulator::SyncListening() {
  if (closing_) return;
  if (faults_.Has(FaultKind::refuse)) {
    StopHttps();
  } else {
    StartHttps(true);
  }
}

void Emulator::AddFault(Fault fault) {
  faults_.Add(std::move(fault));
  SyncListening();
}

void Emulator::ClearFaults() {
  faults_.Clear();
  SyncListening();
}

void Emulator::Pause(int seconds) {
  std::unique_lock lock(stop_mutex_);
  // A wait that Shutdown can cut short, unlike a plain sleep. The condition is closing_ and not
  // stop_requested_, so RequestStop alone does not shorten a delay.
  stop_signal_.wait_for(lock, std::chrono::seconds(seconds), [this] { return closing_.load(); });
}

void Emulator::Serve(httplib::Server& server, bool gateway_side) {
  // Small answers otherwise wait for the client's delayed acknowledgement.
  server.set_tcp_nodelay(true);
  auto handler = [this, gateway_side](const httplib::Request& request, httplib::Response& response) {
    const IncomingRequest incoming = ToIncoming(request);
    // The HTTPS side serves the catalog's files too, as the driver fetches them by default; the
    // HTTP side serves them for a driver told to use plain HTTP.
    const bool catalog = !gateway_side || incoming.path == kOperatorsPath || incoming.path == kCategoryPath;
    const Answer answer = catalog ? state_->gateway->ServeCatalog(incoming) : state_->gateway->Serve(incoming);
    if (answer.delay_seconds > 0) Pause(answer.delay_seconds);
    Send(answer, response);
  };
  server.Get(".*", handler);
  server.Post(".*", handler);
  server.Put(".*", handler);
  server.Delete(".*", handler);
  server.Patch(".*", handler);
  server.Options(".*", handler);
}

void Emulator::AddControl(httplib::Server& server) {
  auto state = [this] {
    return nlohmann::ordered_json{
        {"ready", ready_}, {"faults", faults_.ToJson()}, {"listening", !faults_.Has(FaultKind::refuse)}};
  };
  server.Get("/control",
             [state](const httplib::Request&, httplib::Response& response) { SendJson(response, 200, state()); });
  server.Post("/control/fault", [this, state](const httplib::Request& request, httplib::Response& response) {
    std::string fault_text = request.body;
    while (!fault_text.empty() && (fault_text.back() == '\n' || fault_text.back() == '\r')) fault_text.pop_back();
    std::string reason;
    auto fault = ParseFault(fault_text, reason);
    if (!fault) return SendJson(response, 400, {{"error", reason}});
    AddFault(std::move(*fault));
    SendJson(response, 200, state());
  });
  server.Post("/control/clear", [this, state](const httplib::Request&, httplib::Response& response) {
    ClearFaults();
    SendJson(response, 200, state());
  });
  server.Get("/control/sessions", [this](const httplib::Request&, httplib::Response& response) {
    SendJson(response, 200, state_->sessions->ToJson());
  });
  server.Get("/control/templates", [this](const httplib::Request&, httplib::Response& response) {
    SendJson(response, 200, state_->templates.ToJson());
  });
  server.Put("/control/point-info", [this](const httplib::Request& request, httplib::Response& response) {
    std::string reason;
    if (!state_->point_info.Load(request.body, reason)) return SendJson(response, 400, {{"error", reason}});
    SendJson(response, 200, {{"access_string", state_->point_info.AccessString()}});
  });
  server.Post("/control/stop", [this](const httplib::Request&, httplib::Response& response) {
    SendJson(response, 200, {{"stopping", true}});
    RequestStop();
  });
}

void Emulator::WriteReady() {
  const State& s = *state_;
  const std::string gateway_host = options_.host + ":" + std::to_string(https_port_);
  const std::string plain_host = options_.host + ":" + std::to_string(http_port_);
  ready_ = nlohmann::ordered_json{
      {"pid", ::getpid()},
      {"https_port", https_port_},
      {"http_port", http_port_},
      {"gateway_origin", "https://" + gateway_host},
      {"catalog_host", gateway_host},
      {"plain_catalog_host", plain_host},
      {"control_url", "http://" + plain_host + "/control"},
      {"certificate", s.certificate_file},
      {"gateway_key_serial", s.signer->own_serial()},
      {"gateway_public_key",
       s.gateway_public_key.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(s.gateway_public_key)},
      {"point_key_serial", s.signer->point_serial()},
      {"state_dir", s.state_dir},
      {"request_log", s.log_file},
      {"environment",
       {{"HALCYRA_CA_BUNDLE", s.certificate_file},
        {"HALCYRA_POINT_INFO_HOST", gateway_host},
        {"HALCYRA_TEMPLATE_HOST", gateway_host},
        {"HALCYRA_DEMO_HOST", gateway_host},
        {"HALCYRA_CATALOG_HOST", gateway_host}}}};
  WriteFileAtomically(s.ready_file, ready_.dump(2) + "\n");
}

void Emulator::RequestStop() {
  {
    // The flag changes under the mutex, so WaitForStop cannot test it and fall asleep between the
    // change and the notification.
    std::lock_guard lock(stop_mutex_);
    stop_requested_ = true;
  }
  stop_signal_.notify_all();
}

void Emulator::WaitForStop() {
  std::unique_lock lock(stop_mutex_);
  // The condition covers a stop requested before this wait began, which returns at once, and
  // wake-ups without a request, which go on waiting.
  stop_signal_.wait(lock, [this] { return stop_requested_; });
}

}  // namespace halcyra::emulator
