#pragma once
// The three ways a command fails. main() turns each into one line on stderr and an exit status.
#include <stdexcept>
#include <string>

namespace vesktool {

// The command line is wrong: exit status 2 and a hint to --help.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Something outside the library failed (a file, the terminal): exit status 1.
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A libvesk entry point answered with a negative code: exit status 1. `what()` says what the
// tool was doing; the code's text is added when it is reported.
class LibraryError : public std::runtime_error {
 public:
  LibraryError(int code, const std::string& doing) : std::runtime_error(doing), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

}  // namespace vesktool
