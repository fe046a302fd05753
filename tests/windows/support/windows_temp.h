/*
 * Both helpers do their work in the constructor and undo it in the destructor, and neither can be
 * copied, so one object owns each undo. Names and values enter as UTF-8 and turn into wide text
 * before they reach the Windows API. Scopes over the same variable must end in reverse order, as
 * automatic objects do, or an older value comes back too early.
 */
#pragma once
// A fresh folder below the temporary folder, removed with everything in it at scope end, and
// environment variables set for a scope, on the Windows API.
#include <windows.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "driver/support/path_text.h"
#include "driver/support/system_random.h"
#include "driver/support/wide_text.h"

namespace halcyra::test {

class WindowsTempFolder {
 public:
  WindowsTempFolder() {
    uint64_t tag = 0;
    SystemRandomBytes({reinterpret_cast<uint8_t*>(&tag), sizeof tag});
    path_ = std::filesystem::temp_directory_path() / ("halcyra-support-" + std::to_string(tag));
    // CreateDirectoryW fails when the name already exists, so a repeated tag throws instead of
    // sharing, and later deleting, another folder.
    if (!CreateDirectoryW(path_.c_str(), nullptr)) throw std::runtime_error("cannot create a temporary folder");
  }
  ~WindowsTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  WindowsTempFolder(const WindowsTempFolder&) = delete;
  WindowsTempFolder& operator=(const WindowsTempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // A name inside as the driver's UTF-8 text.
  std::string Utf8(const std::filesystem::path& inside = {}) const {
    return Utf8FromPath(inside.empty() ? path_ : path_ / inside);
  }

 private:
  std::filesystem::path path_;
};

class ScopedVariable {
 public:
  ScopedVariable(const std::string& name, const std::optional<std::string>& value) : name_(WideFromUtf8(name)) {
    wchar_t old[32768];
    const DWORD length = GetEnvironmentVariableW(name_.c_str(), old, 32768);
    // A length of 0 leaves old_ empty, and the destructor then removes the variable.
    if (length > 0 && length < 32768) old_ = std::wstring(old, length);
    Apply(value ? std::optional<std::wstring>(WideFromUtf8(*value)) : std::nullopt);
  }
  ~ScopedVariable() { Apply(old_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Apply(const std::optional<std::wstring>& value) {
    SetEnvironmentVariableW(name_.c_str(), value ? value->c_str() : nullptr);
  }
  std::wstring name_;
  std::optional<std::wstring> old_;
};

}  // namespace halcyra::test
