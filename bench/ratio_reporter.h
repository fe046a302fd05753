#pragma once
// Prints Google Benchmark's console table, then "ours / reference" in CPU time (steadier than
// wall time on a shared machine) for every pair of runs named X<Ours>/... and X<Reference>/....
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter(std::string ours, std::string reference, std::string title)
      : ours_(std::move(ours) + "/"), reference_(std::move(reference) + "/"), title_(std::move(title)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nCPU time ratio, %s (below 1: ours faster)\n", title_.c_str());
    for (const auto& [name, time] : times_) {
      const size_t at = name.find(ours_);
      if (at == std::string::npos) continue;
      const std::string other = name.substr(0, at) + reference_ + name.substr(at + ours_.size());
      const auto match = times_.find(other);
      if (match != times_.end()) std::printf("  %-32s %6.2f\n", name.c_str(), time / match->second);
    }
  }

 private:
  std::string ours_;
  std::string reference_;
  std::string title_;
  std::map<std::string, double> times_;
};

}  // namespace bench
