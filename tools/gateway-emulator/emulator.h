#pragma once
// The running emulator: the HTTPS gateway, which serves the catalog's files as well, and a
// plain-HTTP catalog host (for a driver told to fetch the catalog without TLS) on 127.0.0.1, each
// on its own thread, with the control interface on the HTTP port and the ready file that tells
// clients where everything is.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/gateway-emulator/faults.h"
#include "tools/gateway-emulator/request_check.h"
#include "tools/gateway-emulator/signing.h"

namespace httplib {
class Server;
}

namespace halcyra::emulator {

struct EmulatorOptions {
  int https_port = 0;  // 0: a free port
  // The name clients reach the emulator by, in the addresses it hands out; it listens on
  // 127.0.0.1 whatever this says.
  std::string host = "127.0.0.1";
  int http_port = 0;
  std::string state_dir;         // empty: a new temporary folder
  std::string ready_file;        // empty: ready.json in the state folder
  std::string certificate_file;  // with certificate_key_file; empty: a self-signed one is made
  std::string certificate_key_file;
  SigningSetup signing;
  std::string gateway_public_key_file;  // the public half of a given secret key, for the ready file
  PointCodes codes;
  std::string catalog_dir;
  std::string file_origin;
  std::string point_info_file;  // empty: point_info.xml in the catalog folder
  int settle_seconds = 0;
  std::string log_file;  // empty: requests.jsonl in the state folder; "-": standard output
  std::vector<Fault> faults;
};

class Emulator {
 public:
  // Opens keys, makes or loads the certificate, binds both ports, loads the catalog, starts
  // serving and writes the ready file. Throws std::runtime_error.
  explicit Emulator(EmulatorOptions options);
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  int https_port() const { return https_port_; }
  int http_port() const { return http_port_; }
  const nlohmann::ordered_json& ReadyInfo() const { return ready_; }
  FaultBoard& Faults() { return faults_; }

  // Adds or clears faults and brings the HTTPS listener in line with `refuse`.
  void AddFault(Fault fault);
  void ClearFaults();

  // Ends WaitForStop (a control request or a signal asks for it).
  void RequestStop();
  void WaitForStop();

 private:
  struct State;
  // Binds the HTTPS port when it is not bound, and with `serve` starts its thread.
  void StartHttps(bool serve);
  void BindHttps();
  void StopHttps();
  void StartServing();
  void Shutdown();
  void SyncListening();
  void Serve(httplib::Server& server, bool gateway_side);
  void AddControl(httplib::Server& server);
  void WriteReady();
  // Waits, cut short when the emulator stops.
  void Pause(int seconds);

  EmulatorOptions options_;
  FaultBoard faults_;
  std::unique_ptr<State> state_;
  int https_port_ = 0;
  int http_port_ = 0;
  nlohmann::ordered_json ready_;

  std::mutex listen_mutex_;  // starting and stopping the HTTPS listener
  std::unique_ptr<httplib::Server> https_;
  std::thread https_thread_;
  std::unique_ptr<httplib::Server> http_;
  std::thread http_thread_;

  std::mutex stop_mutex_;
  std::condition_variable stop_signal_;
  bool stop_requested_ = false;
  std::atomic<bool> closing_{false};
};

}  // namespace halcyra::emulator
