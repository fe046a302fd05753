// What a base-log line costs: LineLog is LogMessage end to end (the line made, handed through the
// logger, cached, and flushed at once: cache lock, folder check, open, append, close); LineWrite
// is the reference, one unbuffered write(2) of a line of the same length to a file kept open;
// LineFormat is the making of the line alone. Lines per second are the items per second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/ratio_reporter.h"
#include "driver/log/base_log.h"

namespace {

const std::string kStr = "AuthorizeService";
const std::string kData = "Service=1203 Sum=150.0000 Session=4471120933";

std::string line_for_write;
int write_fd = -1;

void LineLog(benchmark::State& state) {
  for (auto _ : state) halcyra::LogMessage(kStr, kData);
  state.SetItemsProcessed(state.iterations());
}

void LineWrite(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(::write(write_fd, line_for_write.data(), line_for_write.size()));
  state.SetItemsProcessed(state.iterations());
}

void LineFormat(benchmark::State& state) {
  const auto log = halcyra::GLog();
  for (auto _ : state) benchmark::DoNotOptimize(log->MakeLogStr(kStr, kData));
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(LineLog)->Threads(1)->Threads(4)->UseRealTime()->MinTime(0.3);
BENCHMARK(LineWrite)->Threads(1)->Threads(4)->UseRealTime()->MinTime(0.3);
BENCHMARK(LineFormat)->Threads(1)->UseRealTime()->MinTime(0.3);

}  // namespace

int main(int argc, char** argv) {
  std::string root = (std::filesystem::temp_directory_path() / "halcyra-log-bench-XXXXXX").string();
  if (::mkdtemp(root.data()) == nullptr) return 1;
  ::setenv("HALCYRA_DATA_ROOT", root.c_str(), 1);
  halcyra::StartLogSystem();
  line_for_write = halcyra::GLog()->MakeLogStr(kStr, kData) + "\r\n";
  write_fd = ::open((root + "/reference.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);

  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter("Log", "Write", "base-log line / unbuffered write");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  ::close(write_fd);
  halcyra::StopLogSystem();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
