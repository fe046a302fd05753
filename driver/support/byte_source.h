#pragma once
// Random-access reading of untrusted bytes, from memory or from a file, so that parsers of
// module files can be fed either one and never read past the end.
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

namespace halcyra {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Fills `out` with the bytes at [offset, offset + out.size()); false when that range is not
  // wholly inside the source or cannot be read.
  virtual bool ReadAt(uint64_t offset, std::span<uint8_t> out) const = 0;
};

class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(uint64_t offset, std::span<uint8_t> out) const override;

 private:
  std::span<const uint8_t> bytes_;
};

// Reads a regular file by positioned reads, so only the parts asked for are read.
class FileByteSource final : public ByteSource {
 public:
  // nullopt when the file cannot be opened or is not a regular file.
  static std::optional<FileByteSource> Open(const std::string& path);
  FileByteSource(FileByteSource&& other) noexcept;
  FileByteSource& operator=(FileByteSource&&) = delete;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;
  ~FileByteSource() override;

  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, std::span<uint8_t> out) const override;

 private:
  FileByteSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  int fd_;
  uint64_t size_;
};

// True when [offset, offset + length) lies inside [0, total), without overflow.
constexpr bool RangeInside(uint64_t offset, uint64_t length, uint64_t total) {
  return offset <= total && length <= total - offset;
}

inline bool MemoryByteSource::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
  if (!RangeInside(offset, out.size(), bytes_.size())) return false;
  if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
  return true;
}

}  // namespace halcyra
