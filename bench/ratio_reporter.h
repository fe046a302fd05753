#pragma once
// Prints Google Benchmark's console table, then "ours / reference" in CPU time (steadier than
// wall time on a shared machine) for every pair of runs named X<Ours>/... and X<Reference>/...,
// for each reference library, and in wall time too when asked (exchanges with another process,
// where waiting is part of the cost). With repetitions the medians are compared.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter(std::string ours, std::vector<std::string> references, std::string title, bool wall_too = false)
      : ours_(std::move(ours) + "/"), title_(std::move(title)), wall_too_(wall_too) {
    for (std::string& reference : references) references_.push_back(std::move(reference) + "/");
  }
  RatioReporter(std::string ours, std::string reference, std::string title, bool wall_too = false)
      : RatioReporter(std::move(ours), std::vector<std::string>{std::move(reference)}, std::move(title), wall_too) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        singles_[run.run_name.str()] = run.GetAdjustedCPUTime();
        wall_singles_[run.run_name.str()] = run.GetAdjustedRealTime();
      } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[run.run_name.str()] = run.GetAdjustedCPUTime();
        wall_medians_[run.run_name.str()] = run.GetAdjustedRealTime();
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    PrintRatios("CPU time", medians_.empty() ? singles_ : medians_);
    if (wall_too_) PrintRatios("Wall time", wall_medians_.empty() ? wall_singles_ : wall_medians_);
  }

 private:
  void PrintRatios(const char* what, const std::map<std::string, double>& times) {
    std::printf("\n%s ratio%s, %s (below 1: ours faster)\n", what, medians_.empty() ? "" : " of the medians",
                title_.c_str());
    for (const auto& [name, time] : times) {
      const size_t at = name.find(ours_);
      if (at == std::string::npos) continue;
      std::printf("  %-28s", name.c_str());
      for (const std::string& reference : references_) {
        const std::string other = name.substr(0, at) + reference + name.substr(at + ours_.size());
        const auto match = times.find(other);
        if (match != times.end()) {
          std::printf("  / %s %6.2f", reference.substr(0, reference.size() - 1).c_str(), time / match->second);
        }
      }
      std::printf("\n");
    }
  }

  std::string ours_;
  std::vector<std::string> references_;
  std::string title_;
  std::map<std::string, double> singles_;
  std::map<std::string, double> medians_;
  bool wall_too_ = false;
  std::map<std::string, double> wall_singles_;
  std::map<std::string, double> wall_medians_;
};

// Runs the registered benchmarks. Unless the command line says otherwise: five repetitions of
// each, ours and the references interleaved in random order within one process (so that a
// change of load on a shared machine hits both sides alike), medians reported.
inline void RunInterleaved(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
  std::vector<std::string> args = {argv[0]};
  const auto given = [&](const char* flag) {
    for (int i = 1; i < argc; ++i) {
      if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) return true;
    }
    return false;
  };
  if (!given("--benchmark_repetitions")) args.push_back("--benchmark_repetitions=5");
  if (!given("--benchmark_enable_random_interleaving")) args.push_back("--benchmark_enable_random_interleaving=true");
  if (!given("--benchmark_report_aggregates_only") && !given("--benchmark_display_aggregates_only")) {
    args.push_back("--benchmark_display_aggregates_only=true");
  }
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  int count = static_cast<int>(pointers.size());
  benchmark::Initialize(&count, pointers.data());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}

// The processor features that decide which kernels run, as the system lists them.
inline std::string CpuFlags(const std::set<std::string>& wanted) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    std::string word, found;
    while (words >> word) {
      if (wanted.count(word) != 0) found += (found.empty() ? "" : " ") + word;
    }
    return found;
  }
  return "unknown";
}

}  // namespace bench
