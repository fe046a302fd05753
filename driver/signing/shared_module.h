#pragma once
// A shared library loaded by path, unloaded when the owner lets it go. The one place where the
// driver talks to the dynamic loader.
#include <string>
#include <utility>

namespace halcyra {

class SharedModule {
 public:
  SharedModule() = default;
  // An empty module when the file cannot be loaded.
  static SharedModule Load(const std::string& path);

  SharedModule(SharedModule&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  SharedModule& operator=(SharedModule&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  SharedModule(const SharedModule&) = delete;
  SharedModule& operator=(const SharedModule&) = delete;
  ~SharedModule() { Reset(); }

  bool IsLoaded() const { return handle_ != nullptr; }
  // Address of an exported symbol; null when the module lacks it or is not loaded.
  void* Symbol(const char* name) const;
  // Unloads the module; the object is empty afterwards.
  void Reset() {
    if (handle_ != nullptr) Unload(std::exchange(handle_, nullptr));
  }

 private:
  explicit SharedModule(void* handle) : handle_(handle) {}
  static void Unload(void* handle);  // the platform's own call
  void* handle_ = nullptr;           // from dlopen, on Windows LoadLibraryExW
};

}  // namespace halcyra
