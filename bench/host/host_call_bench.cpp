// What a host call costs through the automation runtime, side by side with what it does by hand:
// a trivial call (its two debug-log lines included) and "GetServiceCodes" of a 10 000-provider
// catalog against the same C++ called directly, and one debug-log line against the same
// open-append-close of the line done by hand. Ends with the ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/ratio_reporter.h"
#include "driver/gateway/device.h"
#include "driver/gateway_driver/driver.h"
#include "driver/host/debug_log.h"
#include "platform/automation/dispatch.h"
#include "platform/automation/late_call.h"

namespace {

using namespace halcyra;
using automation::Variant;

constexpr int kProviders = 10000;

automation::ComPtr<TDriver>& Driver() {
  static automation::ComPtr<TDriver> driver = [] {
    auto made = automation::CreateObject<TDriver>();
    TServiceProviders& providers = made->GatewayClient().ServiceProviders();
    for (int i = 0; i < kProviders; ++i) {
      auto provider = std::make_unique<TServiceProvider>();
      provider->FId = std::to_string(100000 + i);
      provider->FName = "Оператор связи и ЖКХ №" + std::to_string(i);
      providers.Add(std::move(provider));
    }
    return made;
  }();
  return driver;
}

// A host resolves a name once and calls by its number.
void CallThroughObject(benchmark::State& state, const char* name, const Variant& inData, bool succeeds = true) {
  automation::IDispatch& object = *Driver();
  const automation::DISPID id = automation::ResolveName(object, name);
  for (auto _ : state) {
    Variant out;
    const Variant result = automation::CallMethod(object, id, {inData, Variant::ByRef(out), Variant(int32_t{0})});
    if (result.ToBool() != succeeds) state.SkipWithError("the call did not answer as it should");
  }
}

// Whether a payment needs the customer identified: two texts in, the answer "not supported"
// (false with its code and text) out, nothing else.
void TrivialCallOurs(benchmark::State& state) {
  CallThroughObject(state, "GetNeedIdentifyClient", Variant::Array({Variant("1203"), Variant("9161234567")}), false);
}

// The same question asked of the C++ operation directly.
void TrivialCallRef(benchmark::State& state) {
  TDriver& driver = *Driver();
  const std::string text1 = "1203", text2 = "9161234567";
  for (auto _ : state) {
    bool need = false;
    std::string description;
    benchmark::DoNotOptimize(driver.GetNeedIdentifyClient(text1, text2, need, description));
  }
}

void ServiceCodesOurs(benchmark::State& state) { CallThroughObject(state, "GetServiceCodes", Variant()); }

void ServiceCodesRef(benchmark::State& state) {
  TDriver& driver = *Driver();
  for (auto _ : state) {
    Variant codes;
    std::string description;
    benchmark::DoNotOptimize(driver.GetServiceCodes(0, codes, description));
  }
}

const std::string kCaption = "> AuthorizeService";
const std::string kText = "InData: ['1203'; 150; 150; 152.5; (('NUMBER'; '9161234567'))]";

void DebugLineOurs(benchmark::State& state) {
  TDebugLog log;
  for (auto _ : state) log.WriteLine("{8F0C2A71-55B4-4E0E-9C61-3D0B1A7E2F10}", kCaption, kText, false);
}

// The same line, appended to a file of the same folder by open, write and close.
void DebugLineRef(benchmark::State& state) {
  const std::string file = TDebugLog::DebugLogFolder() + "reference.log";
  const std::string line =
      "2026.12.29 21:00:00.000 Inst.: {8F0C2A71-55B4-4E0E-9C61-3D0B1A7E2F10}\t" + kCaption + ": \t" + kText + "\r\n";
  for (auto _ : state) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0660);
    benchmark::DoNotOptimize(::write(fd, line.data(), line.size()));
    ::close(fd);
  }
}

BENCHMARK(TrivialCallOurs)->Name("TrivialCallOurs/two_lines")->Unit(benchmark::kMicrosecond);
BENCHMARK(TrivialCallRef)->Name("TrivialCallRef/two_lines")->Unit(benchmark::kMicrosecond);
BENCHMARK(ServiceCodesOurs)->Name("ServiceCodesOurs/10000")->Unit(benchmark::kMillisecond);
BENCHMARK(ServiceCodesRef)->Name("ServiceCodesRef/10000")->Unit(benchmark::kMillisecond);
BENCHMARK(DebugLineOurs)->Name("DebugLineOurs/line")->Unit(benchmark::kMicrosecond);
BENCHMARK(DebugLineRef)->Name("DebugLineRef/line")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  std::string root = (std::filesystem::temp_directory_path() / "halcyra-host-bench-XXXXXX").string();
  if (::mkdtemp(root.data()) == nullptr) return 1;
  ::setenv("HALCYRA_DATA_ROOT", root.c_str(), 1);
  {
    // The reference needs the folder the object's first line makes.
    TDebugLog().WriteLine("{bench}", "start", "", false);
    // The object's own lines are part of what a call costs; the reference is the direct call.
    bench::RatioReporter reporter("Ours", "Ref", "through the object / by hand");
    bench::RunInterleaved(argc, argv, reporter);
    Driver() = nullptr;
  }
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
