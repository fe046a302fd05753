// A sale in a process of its own, then a search of this process's memory for the point's
// passphrase. The process never holds the passphrase in the clear on its own account: it hands
// the driver only the scrambled setting and gets what to look for masked, so whatever is found
// the driver (or the signing library) left there.
//
// Environment: SECRET_PROBE_HOME (the host's folder), SECRET_PROBE_SCRAMBLED (the setting),
// SECRET_PROBE_GATEWAY_SERIAL, SECRET_PROBE_NEEDLES (hexadecimal masked texts, comma-separated,
// each byte XORed with kProbeMask), SECRET_PROBE_REPORT (where the findings go, one JSON line per
// phase and text).
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tests/integration/integration_fixture.h"
#include "tests/integration/secret_probe.h"
#include "tests/support/process_memory.h"

namespace {

using eqhost::Json;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) throw std::runtime_error(std::string("no ") + name);
  return value;
}

std::vector<std::string> Needles() {
  std::vector<std::string> needles;
  std::string text = Environment("SECRET_PROBE_NEEDLES");
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find(',', start), text.size());
    std::string bytes;
    for (size_t i = start; i + 1 < end; i += 2) bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    needles.push_back(bytes);
    start = end + 1;
  }
  return needles;
}

void Report(std::ofstream& out, const std::string& phase, const std::vector<std::string>& needles) {
  for (size_t i = 0; i < needles.size(); ++i) {
    const halcyra::test::Sightings found = halcyra::test::FindMasked(needles[i], secret_probe::kProbeMask);
    out << Json{{"phase", phase}, {"needle", i}, {"dumped", found.dumped}, {"notDumped", found.notDumped},
                {"in", found.dumpedIn}}
               .dump()
        << std::endl;
  }
}

bool Ok(const Json& line, std::ofstream& out) {
  if (!line["ok"]) out << Json{{"phase", "failed"}, {"line", line}}.dump() << std::endl;
  return line["ok"].get<bool>();
}

}  // namespace

int main() {
  try {
    const std::vector<std::string> needles = Needles();
    std::ofstream out(Environment("SECRET_PROBE_REPORT"));
    {
      integration::Driver driver(Environment("SECRET_PROBE_HOME"));
      const Json settings = {{"2d",
                              {{"AccessPointCode", "SubDealerCode", "OperatorCode", "SecretKeyPassphrase", "OpenKeySerial"},
                               {"512", "15", "9", Environment("SECRET_PROBE_SCRAMBLED"),
                                std::stoi(Environment("SECRET_PROBE_GATEWAY_SERIAL"))}}}};
      if (!Ok(driver.Call("Init"), out) || !Ok(driver.Call("Open", "\"kassa-1\""), out) ||
          !Ok(driver.Call("SetSettings", Json::array({settings}).dump()), out) || !Ok(driver.Call("Enable"), out) ||
          !Ok(driver.Call("AuthorizeService", secret_probe::kSaleInData), out)) {
        return 1;
      }
      Report(out, "enabled", needles);
      if (!Ok(driver.Call("Disable"), out)) return 1;
      Report(out, "disabled", needles);
    }
    Report(out, "released", needles);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 2;
  }
}
