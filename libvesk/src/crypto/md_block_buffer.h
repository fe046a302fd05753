#pragma once
// The block half shared by MD5 and SHA-256: keeps the partial 64-byte block and the byte count,
// hands full blocks to the hash's compression function (compress(blocks, count), as many whole
// blocks at once as the input holds), and pads the last one with 0x80, zeros and the message
// length in bits (little-endian for MD5, big-endian for SHA-256).

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vesk {

class MdBlockBuffer {
 public:
  static constexpr size_t kBlockSize = 64;
  enum class LengthOrder { LittleEndian, BigEndian };

  void Reset() {
    length_ = 0;
    buffered_ = 0;
  }

  template <typename Compress>
  void Add(const uint8_t* data, size_t len, Compress&& compress) {
    if (len == 0) return;
    length_ += len;
    if (buffered_ > 0) {
      const size_t take = len < kBlockSize - buffered_ ? len : kBlockSize - buffered_;
      std::memcpy(buffer_ + buffered_, data, take);
      buffered_ += take;
      data += take;
      len -= take;
      if (buffered_ < kBlockSize) return;
      compress(buffer_, size_t(1));
      buffered_ = 0;
    }
    const size_t whole = len / kBlockSize;
    if (whole > 0) compress(data, whole);
    data += whole * kBlockSize;
    len -= whole * kBlockSize;
    if (len > 0) std::memcpy(buffer_, data, len);
    buffered_ = len;
  }

  template <typename Compress>
  void Pad(LengthOrder order, Compress&& compress) {
    uint8_t trailer[kBlockSize + 8] = {0x80};
    const size_t padLen = (buffered_ < 56 ? 56 : 120) - buffered_;
    const uint64_t bitLength = length_ * 8;
    for (size_t i = 0; i < 8; ++i) {
      const size_t shift = order == LengthOrder::LittleEndian ? 8 * i : 56 - 8 * i;
      trailer[padLen + i] = uint8_t(bitLength >> shift);
    }
    Add(trailer, padLen + 8, compress);
  }

 private:
  uint64_t length_ = 0;  // bytes added so far
  uint8_t buffer_[kBlockSize];
  size_t buffered_ = 0;
};

}  // namespace vesk
