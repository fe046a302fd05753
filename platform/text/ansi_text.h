#pragma once
// 8-bit text in the Windows Cyrillic code page (CP1251), as the gateway exchange and libvesk
// speak it. Everything else in the driver is UTF-8 in std::string; this type keeps the two
// encodings from meeting unnoticed. Convert only at those boundaries.
#include <string>
#include <string_view>

namespace halcyra {

class AnsiText {
 public:
  AnsiText() = default;
  // Takes bytes that are already CP1251.
  static AnsiText FromBytes(std::string bytes) { return AnsiText(std::move(bytes)); }

  const std::string& bytes() const { return bytes_; }
  const char* c_str() const { return bytes_.c_str(); }
  size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }

  friend bool operator==(const AnsiText&, const AnsiText&) = default;

 private:
  explicit AnsiText(std::string bytes) : bytes_(std::move(bytes)) {}
  std::string bytes_;
};

// UTF-8 → CP1251. Characters the code page lacks become '?', as the platform's conversion does;
// malformed UTF-8 bytes become '?' too.
AnsiText ToAnsi(std::string_view utf8);

// CP1251 → UTF-8. Every byte has a meaning, except 0x98, which becomes U+FFFD.
std::string FromAnsi(const AnsiText& text);
std::string FromAnsiBytes(std::string_view cp1251);

}  // namespace halcyra
