#pragma once
// Runs a shell command line for the tests of the eqhost program: its standard output, and its
// exit status.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace eqhost::test_support {

inline std::string ShellOutput(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int raw = ::pclose(pipe);
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return output;
}

}  // namespace eqhost::test_support
