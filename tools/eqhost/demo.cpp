#include "tools/eqhost/demo.h"

#include <cstdio>
#include <ostream>

namespace eqhost {

namespace {

std::string Milliseconds(std::chrono::milliseconds time) {
  char text[32];
  std::snprintf(text, sizeof text, "%6lld ms", static_cast<long long>(time.count()));
  return text;
}

}  // namespace

bool DemoStepRunner::Run() {
  const size_t count = steps_.size();
  for (size_t i = 0; i < count; ++i) {
    const Named& s = steps_[i];
    char number[64];
    std::snprintf(number, sizeof number, "[%2zu/%zu] ", i + 1, count);
    out_ << number << s.name << std::flush;
    const auto start = std::chrono::steady_clock::now();
    std::string note;
    std::string failure;
    try {
      note = s.step();
    } catch (const std::exception& e) {
      failure = e.what();
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    total_ += took;
    out_ << "  " << (failure.empty() ? "ok" : "FAILED") << "  " << Milliseconds(took);
    if (!failure.empty()) out_ << "\n         " << failure;
    else if (!note.empty()) out_ << "  " << note;
    out_ << std::endl;
    if (!failure.empty()) return false;
  }
  out_ << "all " << count << " steps done in " << Milliseconds(total_) << std::endl;
  return true;
}

const std::vector<std::string>& DemoStepNames() {
  static const std::vector<std::string> names = {
      "make the point's and the gateway's keys (vesk)",
      "start gateway-emulator on loopback with the sample catalog",
      "register the driver",
      "Init",
      "Open",
      "SetSettings",
      "Enable",
      "GetServiceCodes",
      "GetServiceGroups",
      "GetServiceParams",
      "AuthorizeService",
      "GetAuthorizationStatus",
      "AddTemplate",
      "GetTemplates",
      "DeleteTemplate",
      "stop the emulator",
  };
  return names;
}

int RunDemo(std::ostream& out, std::ostream& err) {
  // The steps need the gateway client in the driver and the gateway emulator; until both are
  // built the demo says what it will do and fails.
  out << "eqhost demo sells a service end to end against a local gateway emulator, offline, in a\n"
         "temporary data folder, and prints the receipt. Its steps:\n";
  for (size_t i = 0; i < DemoStepNames().size(); ++i) out << "  " << i + 1 << ". " << DemoStepNames()[i] << "\n";
  err << "eqhost demo: not available in this build: it needs the driver's gateway client and the\n"
         "gateway emulator. Until then drive the driver with 'eqhost script' or 'eqhost shell'."
      << std::endl;
  return 1;
}

}  // namespace eqhost
