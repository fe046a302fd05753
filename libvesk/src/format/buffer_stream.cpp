/*
 * Reads and writes bytes, big-endian integers, text lines and formatted text in a caller's memory
 * block. One position serves both directions, and every move keeps it at or below the end of data,
 * which in turn stays within the capacity. Reads stop at the end of data, writes at the capacity,
 * and failures are thrown as VeskError.
 */
#include "libvesk/src/format/buffer_stream.h"

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/vesk_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace vesk {

// The pointers are stored and the bytes not copied, so the block must outlive the stream.
BufferStream::BufferStream(const uint8_t* data, uint8_t* writable, size_t capacity, size_t endOfData, unsigned mode)
    : data_(data), writable_(writable), endOfData_(endOfData), capacity_(capacity), mode_(mode) {}

BufferStream BufferStream::ForReading(const uint8_t* data, size_t length) {
  return BufferStream(data, nullptr, length, length, kMayRead);
}

BufferStream BufferStream::ForWriting(uint8_t* buffer, size_t capacity) {
  return BufferStream(buffer, buffer, capacity, 0, kMayWrite);
}

void BufferStream::RequireMode(unsigned mode) const {
  if ((mode_ & mode) == 0) throw VeskError(CRYPT_ERR_TRUNCATED);
}

// Callers check the bounds first. The end of data only grows, so overwriting earlier bytes does
// not shorten it.
void BufferStream::Advance(size_t count) {
  position_ += count;
  if (position_ > endOfData_) endOfData_ = position_;
}

// Excess characters are consumed but dropped, and lineCapacity counts a terminator: with 4,
// "abcdef" gives "abc". Carriage returns are skipped wherever they stand. A zero byte ends the
// line without being consumed, so the next call returns an empty line at the same place.
std::string BufferStream::ReadLine(size_t lineCapacity) {
  if (position_ >= endOfData_) throw VeskError(CRYPT_ERR_TRUNCATED);
  std::string line;
  while (position_ < endOfData_) {
    const uint8_t byte = data_[position_];
    if (byte == 0) break;
    ++position_;
    if (byte == '\n') break;
    if (byte == '\r') continue;
    if (line.size() + 1 < lineCapacity) line.push_back(static_cast<char>(byte));
  }
  return line;
}

void BufferStream::ReadBytes(uint8_t* output, size_t count) {
  RequireMode(kMayRead);
  // Checked before copying, so a failed read leaves both the output and the position unchanged.
  if (count > Remaining()) throw VeskError(CRYPT_ERR_TRUNCATED);
  if (count > 0) std::memcpy(output, data_ + position_, count);
  position_ += count;
}

uint8_t BufferStream::ReadByte() {
  uint8_t value = 0;
  ReadBytes(&value, 1);
  return value;
}

uint16_t BufferStream::ReadUint16() {
  uint8_t bytes[2];
  ReadBytes(bytes, sizeof bytes);
  return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

uint32_t BufferStream::ReadUint32() {
  uint8_t bytes[4];
  ReadBytes(bytes, sizeof bytes);
  // The casts come before the shifts because a top byte of 0x80 or more shifted by 24 would not
  // fit a signed int.
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

void BufferStream::Seek(long long offset, Origin origin) {
  long long base = 0;
  switch (origin) {
    case Origin::Start: base = 0; break;
    case Origin::Current: base = static_cast<long long>(position_); break;
    case Origin::End: base = static_cast<long long>(endOfData_); break;
    default: throw VeskError(CRYPT_ERR_TRUNCATED);
  }
  // Overflow-safe form of 0 <= base + offset <= capacity.
  if (offset < -base || offset > static_cast<long long>(capacity_) - base) {
    throw VeskError(CRYPT_ERR_TRUNCATED);
  }
  position_ = static_cast<size_t>(base + offset);
  // Seeking past the end extends the data: with the end at 10, a seek to 25 makes bytes 10 to 24
  // count as data with whatever the buffer held.
  if (position_ > endOfData_) endOfData_ = position_;
}

void BufferStream::WriteBytes(const uint8_t* data, size_t count) {
  RequireMode(kMayWrite);
  if (count > capacity_ - position_) throw VeskError(CRYPT_ERR_MEMORY);
  if (count > 0) std::memcpy(writable_ + position_, data, count);
  Advance(count);
}

void BufferStream::WriteByte(uint8_t value) { WriteBytes(&value, 1); }

void BufferStream::WriteUint16(uint16_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  WriteBytes(bytes, sizeof bytes);
}

void BufferStream::WriteUint32(uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  WriteBytes(bytes, sizeof bytes);
}

void BufferStream::WriteFormatted(const char* format, ...) {
  RequireMode(kMayWrite);
  const size_t room = capacity_ - position_;
  va_list arguments;
  va_start(arguments, format);
  // vsnprintf returns the length the full text needs, not what it wrote. With room for 4, "abcdef"
  // stores "abc" and a terminator, returns 6, and the position moves by 4. Text that fits is also
  // terminated, but the position stops before the terminator and the next write covers it.
  const int written = std::vsnprintf(reinterpret_cast<char*>(writable_ + position_), room, format, arguments);
  va_end(arguments);
  if (written < 0) throw VeskError(CRYPT_ERR_MEMORY);
  const auto length = static_cast<size_t>(written);
  Advance(length < room ? length : room);
}

}  // namespace vesk
