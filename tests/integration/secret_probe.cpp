// A sale in a process of its own, then a search of this process's memory for the point's
// passphrase. The process never holds the passphrase in the clear on its own account: it hands
// the driver only the scrambled setting and gets what to look for masked, so whatever is found
// the driver (or the signing library) left there. It is a careful host for the scrambled setting
// too: it gets it masked, builds the settings table with the one copy in place, exchanges it by
// reference and wipes its own copies once the driver has answered, so that a copy of the
// scrambled form found later is the driver's.
//
// Environment: SECRET_PROBE_HOME (the host's folder), SECRET_PROBE_SCRAMBLED (the setting,
// masked as the needles are),
// SECRET_PROBE_GATEWAY_SERIAL, SECRET_PROBE_NEEDLES (hexadecimal masked texts, comma-separated,
// each byte XORed with kProbeMask), SECRET_PROBE_REPORT (where the findings go, one JSON line per
// phase and text).
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "driver/host/variant_text.h"
#include "platform/automation/late_call.h"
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

std::string HexBytes(const std::string& text, size_t start, size_t end) {
  std::string bytes;
  for (size_t i = start; i + 1 < end; i += 2) bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return bytes;
}

std::vector<std::string> Needles() {
  std::vector<std::string> needles;
  std::string text = Environment("SECRET_PROBE_NEEDLES");
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find(',', start), text.size());
    needles.push_back(HexBytes(text, start, end));
    start = end + 1;
  }
  return needles;
}

// Every text this host holds in `value`, wiped where it lies.
void WipeTexts(automation::Variant& value) {
  if (value.IsByRef()) return;
  halcyra::WipeOwnText(value);
  if (value.IsArray()) {
    for (automation::Variant& element : value.AsArray().Elements()) WipeTexts(element);
  }
}

// The settings "SetSettings" takes, the scrambled passphrase unmasked straight into its cell.
automation::Variant SettingsInData() {
  const std::string hex = Environment("SECRET_PROBE_SCRAMBLED");
  const std::string masked = HexBytes(hex, 0, hex.size());
  const Json settings = {
      {"2d",
       {{"AccessPointCode", "SubDealerCode", "OperatorCode", "SecretKeyPassphrase", "OpenKeySerial"},
        {"512", "15", "9", std::string(masked.size(), '#'), std::stoi(Environment("SECRET_PROBE_GATEWAY_SERIAL"))}}}};
  automation::Variant inData = eqhost::JsonToVariant(Json::array({settings}));
  auto& cell = const_cast<std::string&>(*halcyra::TextInPlace(inData.AsArray().At({0}).AsArray().At({1, 3})));
  for (size_t i = 0; i < masked.size(); ++i) {
    cell[i] = static_cast<char>(static_cast<unsigned char>(masked[i]) ^ secret_probe::kProbeMask);
  }
  return inData;
}

// "SetSettings" with the careful host's table, then "GetSettings" as a host that stores
// settings does; the host's copies wiped after each.
bool ExchangeSettings(integration::Driver& driver, std::ofstream& out) {
  automation::Variant inData = SettingsInData();
  automation::Variant outData;
  const char* failed = nullptr;
  if (!automation::CallMethod(
           driver.Object(), "SetSettings",
           {automation::Variant::ByRef(inData), automation::Variant::ByRef(outData), automation::Variant(int32_t{0})})
           .ToBool()) {
    failed = "SetSettings";
  }
  WipeTexts(inData);
  if (!failed && !automation::CallMethod(
                      driver.Object(), "GetSettings",
                      {automation::Variant(), automation::Variant::ByRef(outData), automation::Variant(int32_t{0})})
                      .ToBool()) {
    failed = "GetSettings";
  }
  WipeTexts(outData);
  if (failed) out << Json{{"phase", "failed"}, {"line", failed}}.dump() << std::endl;
  return failed == nullptr;
}

void Report(std::ofstream& out, const std::string& phase, const std::vector<std::string>& needles) {
  for (size_t i = 0; i < needles.size(); ++i) {
    const halcyra::test::Sightings found = halcyra::test::FindMasked(needles[i], secret_probe::kProbeMask);
    out << Json{{"phase", phase},
                {"needle", i},
                {"dumped", found.dumped},
                {"notDumped", found.notDumped},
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
      if (!Ok(driver.Call("Init"), out) || !Ok(driver.Call("Open", "\"kassa-1\""), out) ||
          !ExchangeSettings(driver, out)) {
        return 1;
      }
      Report(out, "exchanged", needles);
      if (!Ok(driver.Call("Enable"), out) || !Ok(driver.Call("AuthorizeService", secret_probe::kSaleInData), out)) {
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
