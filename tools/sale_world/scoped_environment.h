#pragma once
// Environment variables set for a scope and restored (or unset again) when it ends.
#include <cstdlib>
#include <optional>
#include <string>

namespace sale_world {

class ScopedEnvironment {
 public:
  // Sets `name` to `value`, or unsets it when `value` is nullopt; restores it afterwards.
  ScopedEnvironment(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    Apply(value);
  }
  ~ScopedEnvironment() { Apply(old_); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  void Apply(const std::optional<std::string>& value) {
    if (value)
      ::setenv(name_.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace sale_world
