#pragma once
// Takes a fuzz input apart into the values a target builds its call from; reads past the end
// yield zeros, so every input, however short, describes a complete call.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace fuzzing {

class FuzzReader {
 public:
  FuzzReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

  template <class T>
  T Raw() {
    uint8_t bytes[sizeof(T)] = {};
    for (auto& b : bytes) b = Byte();
    T value{};
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }

  // A text of fewer than `limit` bytes.
  std::string Text(size_t limit) {
    std::string text;
    for (size_t n = Byte() % limit; n > 0; --n) text += static_cast<char>(Byte());
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace fuzzing
