// One HTTPS POST of a gateway-sized form against a loopback server with TCP_NODELAY, a new
// connection each time: the driver's client (trust store built once per process) beside a bare
// libcurl client configured the same way (HTTP/1.1, same headers and body, certificate checks on,
// trusting only the server's certificate), and beside libcurl reading the system bundle and the
// extra bundle for every exchange, as the driver did before. Ends with the ratios and the
// milliseconds per exchange.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "driver/http/http_client.h"
#include "tools/gateway-emulator/exclusive_port.h"
#include "tools/gateway-emulator/tls.h"

namespace {

using namespace halcyra;
namespace fs = std::filesystem;

// 13 + 600 = 613 bytes. BareExchange appends CRLF and so posts 615.
const std::string kBody = "inputmessage=" + std::string(600, 'A');

// The TLS server that the benchmarks post to, running on its own thread in this process. Its
// self-signed certificate is also written to `ca_file`, which the clients load as a trusted
// certificate.
struct Loopback {
  fs::path folder;
  std::string ca_file;
  std::unique_ptr<httplib::SSLServer> server;
  std::thread thread;
  int port = 0;

  Loopback() {
    char pattern[] = "/tmp/https_bench_XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    folder = mkdtemp(pattern);
    const auto certificate = emulator::TlsIdentity::MakeSelfSigned("127.0.0.1");
    ca_file = (folder / "ca.pem").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a client can read it.
    std::ofstream(ca_file) << certificate.CertificatePem();
    server = std::make_unique<httplib::SSLServer>(certificate.certificate.get(), certificate.key.get());
    // Without this, Nagle's algorithm together with delayed acknowledgements could add waits to
    // small writes and drown the difference being measured.
    server->set_tcp_nodelay(true);
    server->Post("/echo", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("RESULT=0\r\nSESSION=1234567890\r\n", "text/plain");
    });
    emulator::ListenAlone(*server);
    // Binding apart from listening yields the port the system picked before the thread starts, so
    // Url() can use it.
    port = server->bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until stop() is called, so it needs a thread of its own. The
    // constructor then polls until the server runs, so the first exchange finds it listening.
    thread = std::thread([this] { server->listen_after_bind(); });
    while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~Loopback() {
    // stop() makes the thread's listen call return. Without it the join would wait forever, and
    // destroying a thread that was not joined would end the process.
    server->stop();
    thread.join();
    fs::remove_all(folder);
  }
  std::string Url() const { return "https://127.0.0.1:" + std::to_string(port) + "/echo"; }
};

Loopback& Server() {
  // The server starts on the first call, is shared by the three benchmarks and is destroyed at
  // program exit.
  static Loopback loopback;
  return loopback;
}

void BM_HttpsPost_Ours(benchmark::State& state) {
  Loopback& server = Server();
  THttpClient client;
  // Starts from the client's own settings and changes only the extra bundle, so the other
  // transport values stay as the driver has them.
  TransportSettings settings = client.Transport();
  settings.extra_ca_bundle = server.ca_file;
  client.SetTransport(settings);
  auto exchange = [&] {
    // The client object is reused, so each exchange clears it and sets the address, method and
    // header again. That preparation is part of the timed work.
    client.Clear();
    client.SetURI(server.Url());
    client.SetHTTPMethod(THTTPMethod::POST);
    client.SetHeader("Content-Type", "application/x-www-form-urlencoded");
    std::string reply;
    client.SendRequest(kBody, reply, true);
    return reply;
  };
  exchange();  // the trust store is read once per process, here
  for (auto _ : state) benchmark::DoNotOptimize(exchange());
}

// libcurl's write callback. It may run several times for one reply and the data is not
// zero-terminated, so it appends by length. Returning any other number than was offered would
// abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// libcurl calls this once its own TLS context is set up and before the handshake, so the extra
// certificate joins the store already holding the default bundle. An error code from here fails
// the transfer.
CURLcode LoadExtraBundle(CURL*, void* ssl_context, void* user) {
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_context));
  return X509_STORE_load_file(store, static_cast<const char*>(user)) == 1 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

// A bare client: one easy handle per exchange, like the driver's.
std::string BareExchange(const Loopback& server, bool system_bundle_too) {
  CURL* curl = curl_easy_init();
  std::string url = server.Url();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
  // A name with nothing after the colon removes a header libcurl would add itself. Dropping
  // "Expect" also rules out waiting for a "100 Continue" before the body is sent.
  headers = curl_slist_append(headers, "Accept:");
  headers = curl_slist_append(headers, "Expect:");
  std::string reply;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  // Keeps libcurl from using signals for timeouts, which matters in a process that also runs the
  // server's thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(kBody.size() + 2));
  // CURLOPT_POSTFIELDS keeps only the pointer, so this string has to live until the transfer is
  // over. The size set above already counts the two bytes of CRLF.
  std::string body = kBody + "\r\n";
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 60000L);
  // Together with the next line: give up when the transfer stays below 1 byte per second for 30
  // seconds.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
  if (system_bundle_too) {
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, LoadExtraBundle);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, server.ca_file.c_str());
  } else {
    // Naming the server's certificate replaces the default bundle, and the null path drops the
    // default directory, so nothing else is trusted and no large bundle is read.
    curl_easy_setopt(curl, CURLOPT_CAINFO, server.ca_file.c_str());
    curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<char*>(nullptr));
  }
  CURLcode rc = curl_easy_perform(curl);
  // The header list has to outlive the transfer. List and handle are released before the result is
  // checked, so the throw below does not leak them.
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK) throw std::runtime_error(curl_easy_strerror(rc));
  return reply;
}

void BM_HttpsPost_Reference(benchmark::State& state) {
  Loopback& server = Server();
  // One untimed exchange first, as in the driver's benchmark, keeps first-use costs such as
  // starting the server out of the figures.
  BareExchange(server, false);
  for (auto _ : state) benchmark::DoNotOptimize(BareExchange(server, false));
}

void BM_HttpsPost_BundlePerExchange(benchmark::State& state) {
  Loopback& server = Server();
  BareExchange(server, true);
  for (auto _ : state) benchmark::DoNotOptimize(BareExchange(server, true));
}

// Wall time drives the measurement because much of an exchange is spent waiting for the server's
// thread, which the benchmark thread's CPU time does not show.
BENCHMARK(BM_HttpsPost_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HttpsPost_Reference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HttpsPost_BundlePerExchange)->Unit(benchmark::kMillisecond)->UseRealTime();

// Exchanges on a shared machine vary from run to run: the repetitions are interleaved at random
// and the medians compared.
class ExchangeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Keeps medians and plain iteration runs and skips the other aggregates, such as the mean
      // and the deviation.
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!median && run.run_type != Run::RT_Iteration) continue;
      // Adjusted times are in the benchmark's unit, milliseconds here.
      auto& slot = times_[run.run_name.function_name];
      // A median replaces whatever is stored, and a plain run is stored only while there is no
      // median. With no repetitions the last plain run is what gets printed.
      if (median || !slot.median) slot = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(), median};
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nOne HTTPS POST, a new connection each (ms per exchange, wall / client CPU):\n");
    for (const auto& [name, time] : times_) std::printf("  %-34s %7.2f / %6.2f\n", name.c_str(), time.wall, time.cpu);
    auto ours = times_.find("BM_HttpsPost_Ours");
    auto reference = times_.find("BM_HttpsPost_Reference");
    // A command-line filter can leave out either benchmark, and then there is no ratio to print.
    if (ours != times_.end() && reference != times_.end()) {
      std::printf("Ours / bare libcurl: %.2f wall, %.2f CPU (target 1.2 or less)\n",
                  ours->second.wall / reference->second.wall, ours->second.cpu / reference->second.cpu);
    }
  }

 private:
  // Milliseconds per exchange. `median` tells whether the values are a median or come from a
  // single run.
  struct Times {
    double wall = 0;
    double cpu = 0;
    bool median = false;
  };
  std::map<std::string, Times> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // Keeps a proxy set in the environment from being used for the loopback address.
  setenv("no_proxy", "127.0.0.1,localhost", 1);
  // Done before the first handle is made and before the server's thread starts, since global
  // initialisation may not be thread-safe.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  std::vector<char*> arguments(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5";
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  // The defaults go right after the program name and before the caller's own flags. Flags are read
  // in order, so one given on the command line overrides them.
  arguments.insert(arguments.begin() + 1, {repetitions.data(), interleaving.data(), aggregates.data()});
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  ExchangeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
