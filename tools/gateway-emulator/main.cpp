// gateway-emulator: a local payment gateway and catalog host on 127.0.0.1.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

#include "tools/gateway-emulator/background.h"
#include "tools/gateway-emulator/emulator.h"
#include "tools/gateway-emulator/environment.h"
#include "tools/gateway-emulator/options.h"
#include "tools/gateway-emulator/signing.h"

namespace {

using namespace halcyra::emulator;

// The sample catalog lies beside the program in a build tree and in the shared-data folder of
// an installation; failing both, the sources it came from.
std::string DefaultCatalogDir() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    // lexically_normal folds ".." in the joined path as text, without touching the disk. Only
    // ru_operators.xml is looked for, so the first folder holding it wins; a failed lookup sets
    // the error code and moves on instead of throwing.
    for (const auto& folder : {self.parent_path() / "sample",
                               (self.parent_path() / HALCYRA_BIN_TO_SHAREDIR / "sample").lexically_normal()}) {
      if (std::filesystem::exists(folder / "ru_operators.xml", error)) return folder.string();
    }
  }
  return HALCYRA_SAMPLE_SOURCE_DIR;
}

int PrintVersion() {
  try {
    // Operands of << are evaluated left to right, so the version and build text can already be out
    // when the kernel name throws; the exit status is then 1.
    std::cout << "gateway-emulator " << GATEWAY_EMULATOR_VERSION << "\nсборка: " << HALCYRA_BUILD_TEXT
              << "\nядро арифметики libvesk: " << VeskKernelName() << "\n";
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "gateway-emulator: " << error.what() << "\n";
    return 1;
  }
}

// What a person starting it by hand reads: where everything is.
std::string Banner(const nlohmann::ordered_json& ready) {
  std::ostringstream text;
  // A const json object does not create missing keys, so the keys read here must be present, and
  // get throws when a value is not a string.
  text << "gateway-emulator ready: gateway " << ready["gateway_origin"].get<std::string>() << ", catalog https://"
       << ready["catalog_host"].get<std::string>() << ", control " << ready["control_url"].get<std::string>() << "\n";
  for (const auto& [name, value] : ready["environment"].items()) {
    text << "  " << name << "=" << value.get<std::string>() << "\n";
  }
  text << "  state folder: " << ready["state_dir"].get<std::string>() << "\n";
  return text.str();
}

// Signals are taken by one thread; every other thread starts with them blocked.
sigset_t BlockStopSignals() {
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // The mask holds for the calling thread and is inherited by threads created later. This must run
  // before the emulator is built, or a thread without the mask could take SIGINT with its default
  // action and end the process.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // Writing to a connection the peer has closed then fails with EPIPE instead of killing the
  // process.
  signal(SIGPIPE, SIG_IGN);
  return stop_signals;
}

int Serve(EmulatorOptions options, const std::function<void(const nlohmann::ordered_json&)>& report) {
  const sigset_t stop_signals = BlockStopSignals();
  try {
    Emulator emulator(std::move(options));
    std::thread([&emulator, stop_signals] {
      int received = 0;
      // sigwait takes the blocked signal in ordinary thread context, so RequestStop is not bound
      // by the limits of a signal handler.
      sigwait(&stop_signals, &received);
      emulator.RequestStop();
    }).detach();
    // Reached only once the constructor has returned; an exception from the report also ends in
    // exit status 1.
    report(emulator.ReadyInfo());
    emulator.WaitForStop();
  } catch (const std::exception& error) {
    std::cerr << "gateway-emulator: " << error.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine command;
  try {
    command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), DefaultCatalogDir());
  } catch (const UsageError& error) {
    std::cerr << "gateway-emulator: " << error.what() << "\n(gateway-emulator --help explains the options)\n";
    return 2;
  }
  if (command.help) {
    std::cout << HelpText();
    return 0;
  }
  if (command.version) return PrintVersion();
  if (command.print_env) {
    return RunInBackground([&](const ReadyReport& report) {
      // Moves the options out, so this callback can do its work only once.
      return Serve(std::move(command.options),
                   [&](const nlohmann::ordered_json& ready) { report(ExportLines(ready)); });
    });
  }
  return Serve(std::move(command.options),
               [](const nlohmann::ordered_json& ready) { std::cout << Banner(ready) << std::flush; });
}
