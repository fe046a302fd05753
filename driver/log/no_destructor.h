#pragma once
// Storage for a module-wide object that is never destroyed. At process exit the C++ runtime
// destroys a module's statics before the loader runs the module's unload function, which still
// stops the log and needs them; and nothing here may register a destructor that runs at a time
// the log does not choose. The object lives inside the module's own data, so unloading the module
// leaves no allocation of it behind.
#include <new>
#include <type_traits>
#include <utility>

namespace halcyra {

template <typename T>
class NoDestructor {
 public:
  template <typename... Args>
  explicit NoDestructor(Args&&... args) {
    new (storage_) T(std::forward<Args>(args)...);
  }
  NoDestructor(const NoDestructor&) = delete;
  NoDestructor& operator=(const NoDestructor&) = delete;

  T& operator*() { return *std::launder(reinterpret_cast<T*>(storage_)); }
  T* operator->() { return std::launder(reinterpret_cast<T*>(storage_)); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace halcyra
