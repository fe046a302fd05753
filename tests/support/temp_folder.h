#pragma once
// A fresh folder below the temporary folder, removed with everything in it at scope end, and
// environment variables set for a scope; on either platform (tests/support/platform_fixture.h).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/support/platform_fixture.h"

namespace halcyra::test {

class TempFolder {
 public:
  TempFolder() : path_(MakeTempFolder()) {}
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // A name inside as the driver's UTF-8 text.
  std::string Utf8(const std::filesystem::path& inside = {}) const {
    return PathUtf8(inside.empty() ? path_ : path_ / inside);
  }

 private:
  std::filesystem::path path_;
};

// The whole file, empty when it cannot be read.
inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file's content with `bytes`.
inline void WriteFileText(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class ScopedEnvironment {
 public:
  // Sets `name` to `value`, or unsets it when `value` is nullopt; restores it afterwards.
  ScopedEnvironment(std::string name, const std::optional<std::string>& value)
      : name_(std::move(name)), old_(VariableValue(name_)) {
    SetVariable(name_, value);
  }
  ~ScopedEnvironment() { SetVariable(name_, old_); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace halcyra::test
