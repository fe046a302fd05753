#pragma once
// The gateway emulator as a child process for tests and benchmarks (the sale world's own
// launcher), with its control interface on the plain-HTTP port.
#include <string>

#include "tools/sale_world/emulator_process.h"

namespace halcyra::test {

// The built gateway-emulator program.
std::string EmulatorProgram();

// An empty `program` is EmulatorProgram().
using sale_world::EmulatorLaunch;

struct ControlAnswer {
  int status = -1;    // -1: no HTTP answer at all
  std::string error;  // the client's error when there was none
  std::string body;
};

// The control interface of an emulator listening on `http_port`.
class EmulatorControl {
 public:
  explicit EmulatorControl(int http_port) : port_(http_port) {}
  explicit EmulatorControl(const sale_world::EmulatorProcess& emulator) : port_(emulator.http_port()) {}

  ControlAnswer Control(const std::string& method, const std::string& path, const std::string& body = "") const;
  void Fault(const std::string& fault_text) const;  // throws when refused
  void Clear() const;

 private:
  int port_;
};

class RunningEmulator : public sale_world::EmulatorProcess {
 public:
  explicit RunningEmulator(EmulatorLaunch launch);

  ControlAnswer Control(const std::string& method, const std::string& path, const std::string& body = "") {
    return EmulatorControl(*this).Control(method, path, body);
  }
  void Fault(const std::string& fault_text) { EmulatorControl(*this).Fault(fault_text); }
  void Clear() { EmulatorControl(*this).Clear(); }
};

}  // namespace halcyra::test
