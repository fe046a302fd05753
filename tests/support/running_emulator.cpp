/*
 * Starts the emulator with the built program as the default and speaks to its control interface
 * over HTTP on the loopback address. Control reports every outcome in its answer and leaves the
 * judgement to the caller; Fault and Clear are built on it and throw unless the status is 200.
 */
#include "tests/support/running_emulator.h"

#include <httplib.h>

#include <stdexcept>

namespace halcyra::test {

std::string EmulatorProgram() { return HALCYRA_GATEWAY_EMULATOR; }

namespace {

EmulatorLaunch WithProgram(EmulatorLaunch launch) {
  if (launch.program.empty()) launch.program = EmulatorProgram();
  return launch;
}

}  // namespace

RunningEmulator::RunningEmulator(EmulatorLaunch launch) : EmulatorProcess(WithProgram(std::move(launch))) {}

ControlAnswer EmulatorControl::Control(const std::string& method, const std::string& path,
                                       const std::string& body) const {
  httplib::Client client("127.0.0.1", port_);
  client.set_connection_timeout(20, 0);
  client.set_read_timeout(20, 0);
  // Any method other than POST and PUT is sent as GET, and its body is dropped.
  httplib::Result result = method == "POST"  ? client.Post(path.c_str(), body, "text/plain")
                           : method == "PUT" ? client.Put(path.c_str(), body, "application/xml")
                                             : client.Get(path.c_str());
  ControlAnswer answer;
  // Without an HTTP answer the status stays -1, which no caller can mistake for a real one.
  if (!result) {
    answer.error = httplib::to_string(result.error());
    return answer;
  }
  answer.status = result->status;
  answer.body = result->body;
  return answer;
}

void EmulatorControl::Fault(const std::string& fault_text) const {
  const ControlAnswer answer = Control("POST", "/control/fault", fault_text);
  // Only one of the two parts carries text: the client's error when no answer came, or the body of
  // the refusal.
  if (answer.status != 200) throw std::runtime_error("fault " + fault_text + " refused: " + answer.error + answer.body);
}

void EmulatorControl::Clear() const {
  const ControlAnswer answer = Control("POST", "/control/clear");
  if (answer.status != 200) throw std::runtime_error("cannot clear the faults: " + answer.error + answer.body);
}

}  // namespace halcyra::test
