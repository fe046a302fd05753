#pragma once
// The command line of gateway-emulator.
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/gateway-emulator/emulator.h"

namespace halcyra::emulator {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CommandLine {
  bool help = false;
  bool version = false;
  bool print_env = false;  // run in the background; print the driver's environment
  EmulatorOptions options;
};

// Throws UsageError. `default_catalog_dir` is used when --catalog-dir is not given.
CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& default_catalog_dir);

std::string HelpText();

}  // namespace halcyra::emulator
