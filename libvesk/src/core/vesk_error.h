#pragma once

#include <exception>

namespace vesk {

// Carries a library error code out of the format layer; every entry point turns it back into
// the code it returns. It never leaves the library.
class VeskError : public std::exception {
 public:
  explicit VeskError(int code) noexcept : code_(code) {}
  int code() const noexcept { return code_; }
  const char* what() const noexcept override { return "libvesk error"; }

 private:
  int code_;
};

}  // namespace vesk
