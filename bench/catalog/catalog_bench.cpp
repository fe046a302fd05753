// The provider catalog at the size real catalogs reach, side by side with pugixml parsing the
// same file: load, save, lookup and the peak heap of a load. Ends with the load/parse ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>
#include <string>

#include "tests/support/alloc_meter.h"
#include "driver/catalog/service_providers.h"
#include "tests/catalog/rich_catalog.h"

namespace {

using namespace halcyra;
using halcyra::test::AllocMeter;
using halcyra::test::MakeRichCatalog;
using halcyra::test::ProviderId;

constexpr int kProviders = 10000;

// The generated catalog file, written once per run into a folder of its own (the reader trusts
// no folder other users may write to) and removed at exit.
const std::string& CatalogFile() {
  static const std::string file = [] {
    std::string folder = (std::filesystem::temp_directory_path() / "catalog-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    std::string path = folder + "/operators.xml";
    MakeRichCatalog(kProviders).SaveToFile(path);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::path(CatalogFile()).parent_path(), ec);
    });
    return path;
  }();
  return file;
}

void BM_PugixmlParseFile(benchmark::State& state) {
  const std::string& file = CatalogFile();
  for (auto _ : state) {
    pugi::xml_document document;
    benchmark::DoNotOptimize(document.load_file(file.c_str()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(file)));
}
BENCHMARK(BM_PugixmlParseFile)->Unit(benchmark::kMillisecond);

void BM_LoadFromFile(benchmark::State& state) {
  const std::string& file = CatalogFile();
  TServiceProviders catalog;
  for (auto _ : state) {
    // Freeing the previous catalog is not part of a load.
    state.PauseTiming();
    catalog.Clear();
    state.ResumeTiming();
    catalog.LoadFromFile(file);
    if (catalog.Count() != kProviders) state.SkipWithError("wrong provider count");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(file)));
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond);

// Peak heap while the operation runs, and what stays allocated once it is over.
template <typename Operation>
void MeasureMemory(benchmark::State& state, Operation operation) {
  for (auto _ : state) {
    AllocMeter::Start();
    // The operation returns its own reading of the total because its locals die on return: a
    // reading taken here would miss what they held.
    size_t kept = operation();
    AllocMeter::Stop();
    // Set after Stop(), since filling the counters map itself allocates through operator new.
    // Megabytes are decimal: 25,000,000 bytes show as 25.
    state.counters["peak_MB"] = static_cast<double>(AllocMeter::peak) / 1e6;
    state.counters["kept_MB"] = static_cast<double>(kept) / 1e6;
  }
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(CatalogFile())) / 1e6;
}

void BM_PugixmlParseFileMemory(benchmark::State& state) {
  MeasureMemory(state, [] {
    pugi::xml_document document;
    benchmark::DoNotOptimize(document.load_file(CatalogFile().c_str()));
    // Read while the document is still alive, so kept_MB includes the parsed tree; its destructor
    // runs after the value is taken.
    return AllocMeter::current;
  });
}
// One pass is enough: the result is a byte count, not a time, and each pass would overwrite the
// counters of the one before.
BENCHMARK(BM_PugixmlParseFileMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadFromFileMemory(benchmark::State& state) {
  TServiceProviders catalog;
  MeasureMemory(state, [&catalog] {
    catalog.LoadFromFile(CatalogFile());
    return AllocMeter::current;
  });
}
BENCHMARK(BM_LoadFromFileMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SaveToFile(benchmark::State& state) {
  TServiceProviders catalog;
  // Loads once before the loop, so just the writing is timed; each pass writes to the same path,
  // removed at the end.
  catalog.LoadFromFile(CatalogFile());
  std::string out = CatalogFile() + ".out";
  for (auto _ : state) catalog.SaveToFile(out);
  std::remove(out.c_str());
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond);

// A catalog of `count` bare providers, built in memory (a file may hold no more than the limit).
TServiceProviders BareCatalog(int count) {
  TServiceProviders catalog;
  for (int i = 0; i < count; ++i) {
    auto provider = std::make_unique<TServiceProvider>();
    provider->FId = ProviderId(i);
    provider->FCid = i % 500;
    catalog.Add(std::move(provider));
  }
  return catalog;
}

// The time of a lookup stays the same from 1 000 to 100 000 providers.
void BM_GetProvider(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TServiceProviders catalog = BareCatalog(count);
  std::mt19937 random(7);
  std::vector<std::string> ids;
  for (int i = 0; i < 1024; ++i) ids.push_back(ProviderId(static_cast<int>(random() % count)));
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(catalog.GetProvider(ids[next++ & 1023]));
  }
}
BENCHMARK(BM_GetProvider)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kNanosecond);

// The access filter of a download keeps every other provider: one pass over the list.
void BM_KeepOnly(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    TServiceProviders catalog = BareCatalog(count);
    state.ResumeTiming();
    catalog.KeepOnly([](const TServiceProvider& provider) { return provider.FCid % 2 == 0; });
    benchmark::DoNotOptimize(catalog.Count());
    state.PauseTiming();
    catalog.Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_KeepOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Prints how many times slower the catalog load is than pugixml parsing the same file.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // A plain run is stored under its registered name, the key Finalize looks up; a later run of
    // the same name replaces the earlier time.
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto parse = times_.find("BM_PugixmlParseFile");
    auto load = times_.find("BM_LoadFromFile");
    // A benchmark filter can leave either one out, and then no ratio is printed. The times share
    // one unit, so 300 ms against 100 ms prints 3.00.
    if (parse != times_.end() && load != times_.end() && parse->second > 0) {
      std::printf("LoadFromFile / pugixml parse (CPU time) = %.2f\n", load->second / parse->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  AllocMeter::Install();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
