#pragma once
// The folder of a run's certificate, generated key, log and ready file: the one the user named,
// kept afterwards, or a new temporary one, removed with everything in it when the run ends.
#include <string>

namespace halcyra::emulator {

class StateFolder {
 public:
  // `wanted` (created when missing); empty: a new folder gateway-emulator.XXXXXX in TMPDIR or
  // /tmp. Throws std::runtime_error.
  explicit StateFolder(const std::string& wanted);
  ~StateFolder();
  StateFolder(const StateFolder&) = delete;
  StateFolder& operator=(const StateFolder&) = delete;

  const std::string& path() const { return path_; }
  bool temporary() const { return temporary_; }

 private:
  std::string path_;
  bool temporary_ = false;
};

}  // namespace halcyra::emulator
