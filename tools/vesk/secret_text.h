#pragma once
// Bytes of a passphrase. The storage is reserved once and never grows, so no copy is left behind
// in freed memory, and it is wiped when the object dies.
#include <cstddef>
#include <string>
#include <string_view>

namespace vesktool {

class SecretText {
 public:
  static constexpr size_t kCapacity = 1024;

  SecretText() { bytes_.reserve(kCapacity); }
  ~SecretText() { Wipe(); }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  // False when the text would outgrow the reserved storage.
  bool Append(char c);
  bool Assign(std::string_view text);
  void DropLast() { bytes_.back() = '\0', bytes_.pop_back(); }
  void Wipe();

  const char* c_str() const { return bytes_.c_str(); }
  std::string_view view() const { return bytes_; }
  bool empty() const { return bytes_.empty(); }

 private:
  std::string bytes_;
};

// Wipes a string's current contents in place (its storage, inline or not).
void WipeString(std::string& text);

}  // namespace vesktool
