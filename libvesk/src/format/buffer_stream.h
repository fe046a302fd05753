#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vesk {

// Reads or writes a caller's byte buffer. Every fault raises VeskError: CRYPT_ERR_TRUNCATED
// for a read past the end, a bad seek or the wrong mode, CRYPT_ERR_MEMORY for a write that
// does not fit.
class BufferStream {
 public:
  enum class Origin { Start, Current, End };

  static BufferStream ForReading(const uint8_t* data, size_t length);
  static BufferStream ForWriting(uint8_t* buffer, size_t capacity);

  // Bytes up to the next line feed (not stored), carriage returns skipped, stopping also at
  // a zero byte or the end of data; keeps at most lineCapacity - 1 characters.
  std::string ReadLine(size_t lineCapacity);
  void ReadBytes(uint8_t* output, size_t count);
  uint8_t ReadByte();
  uint16_t ReadUint16();  // most significant byte first
  uint32_t ReadUint32();  // most significant byte first

  void Seek(long long offset, Origin origin);

  void WriteBytes(const uint8_t* data, size_t count);
  void WriteByte(uint8_t value);
  void WriteUint16(uint16_t value);
  void WriteUint32(uint32_t value);
  // printf-style into the remaining capacity with a terminating zero; a text that does not
  // fit is cut and the position moves to the capacity.
  void WriteFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));

  size_t Position() const { return position_; }
  size_t EndOfData() const { return endOfData_; }
  size_t Capacity() const { return capacity_; }
  size_t Remaining() const { return endOfData_ - position_; }
  const uint8_t* Data() const { return data_; }
  const uint8_t* PointerAtPosition() const { return data_ + position_; }

 private:
  enum Mode : unsigned { kMayWrite = 1, kMayRead = 2 };

  BufferStream(const uint8_t* data, uint8_t* writable, size_t capacity, size_t endOfData, unsigned mode);
  void RequireMode(unsigned mode) const;
  void Advance(size_t count);

  const uint8_t* data_;
  uint8_t* writable_;
  size_t position_ = 0;
  size_t endOfData_;
  size_t capacity_;
  unsigned mode_;
};

}  // namespace vesk
