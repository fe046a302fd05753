#pragma once
// Catalog texts put into files of a private temporary folder, and files read back.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "tests/support/temp_folder.h"

namespace halcyra::testing {

class TempFolder {
 public:
  std::string File(std::string_view name) const { return (folder_.path() / name).string(); }

  std::string Write(std::string_view name, std::string_view bytes) const {
    std::string file = File(name);
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  test::TempFolder folder_;
};

}  // namespace halcyra::testing
