#pragma once
// A private common data folder for a fuzz run (the driver's debug log lands there), removed when
// the process ends.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "driver/support/folders.h"

namespace fuzzing {

class TempDataRoot {
 public:
  TempDataRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "halcyra-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    setenv(halcyra::kDataRootVariable, pattern.c_str(), 1);
    path_ = pattern;
  }
  ~TempDataRoot() { Clear(); }
  TempDataRoot(const TempDataRoot&) = delete;
  TempDataRoot& operator=(const TempDataRoot&) = delete;

  // Keeps the debug log from filling the disk during long runs.
  void Empty() {
    Clear();
    std::error_code ec;
    std::filesystem::create_directories(path_, ec);
  }

 private:
  void Clear() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string path_;
};

}  // namespace fuzzing
