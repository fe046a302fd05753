// gateway-emulator: a local payment gateway and catalog host on 127.0.0.1.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "tools/gateway-emulator/emulator.h"
#include "tools/gateway-emulator/options.h"

namespace {

// The sample catalog lies beside the program in a build tree and in the shared-data folder of
// an installation; failing both, the sources it came from.
std::string DefaultCatalogDir() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    for (const auto& folder : {self.parent_path() / "sample",
                               (self.parent_path() / HALCYRA_BIN_TO_SHAREDIR / "sample").lexically_normal()}) {
      if (std::filesystem::exists(folder / "ru_operators.xml", error)) return folder.string();
    }
  }
  return HALCYRA_SAMPLE_SOURCE_DIR;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace halcyra::emulator;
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

  // Signals are taken by one thread; every other thread starts with them blocked.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  try {
    Emulator emulator(std::move(command.options));
    std::thread([&emulator, stop_signals] {
      int received = 0;
      sigwait(&stop_signals, &received);
      emulator.RequestStop();
    }).detach();
    const auto& ready = emulator.ReadyInfo();
    std::cout << "gateway-emulator ready: gateway " << ready["gateway_origin"].get<std::string>() << ", catalog https://"
              << ready["catalog_host"].get<std::string>() << ", control " << ready["control_url"].get<std::string>()
              << "\n";
    for (const auto& [name, value] : ready["environment"].items()) {
      std::cout << "  " << name << "=" << value.get<std::string>() << "\n";
    }
    std::cout << "  state folder: " << ready["state_dir"].get<std::string>() << "\n" << std::flush;
    emulator.WaitForStop();
  } catch (const std::exception& error) {
    std::cerr << "gateway-emulator: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
