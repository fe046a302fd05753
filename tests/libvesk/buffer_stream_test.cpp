/*
 * Checks the bounds of a stream laid over memory that the caller owns, for reading and for
 * writing. Each test moves one stream through a series of calls, so every expectation depends on
 * the position left by the calls before it. Refused operations are seen as error codes through
 * CodeOf.
 */
#include "libvesk/src/format/buffer_stream.h"

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/vesk_error.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vesk {
namespace {

BufferStream Reading(std::string_view text) {
  return BufferStream::ForReading(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Turns a thrown VeskError into its code, so that success and failure compare alike; other
// exceptions pass through.
template <typename Call>
int CodeOf(Call&& call) {
  try {
    call();
    return CRYPT_OK;
  } catch (const VeskError& error) {
    return error.code();
  }
}

TEST(BufferStream, ReadLineSkipsCarriageReturnsAndKeepsCapacityMinusOne) {
  BufferStream stream = Reading("ab\rc\r\nlong line here\nlast");
  EXPECT_EQ(stream.ReadLine(16), "abc");
  // Capacity 5 leaves four characters, and the rest of the long line is dropped: the next read
  // starts at "last".
  EXPECT_EQ(stream.ReadLine(5), "long");
  EXPECT_EQ(stream.ReadLine(16), "last");
  EXPECT_EQ(CodeOf([&] { stream.ReadLine(16); }), CRYPT_ERR_TRUNCATED);
}

TEST(BufferStream, ReadLineStopsAtAZeroByte) {
  // The length is given because the literal alone would end at its zero byte.
  BufferStream stream = Reading(std::string_view("ab\0cd", 5));
  EXPECT_EQ(stream.ReadLine(16), "ab");
  EXPECT_EQ(stream.Position(), 2u);
}

TEST(BufferStream, ReadsAndSeeksWithinTheData) {
  BufferStream stream = Reading("\x01\x02\x03\x04\x05");
  EXPECT_EQ(stream.ReadUint32(), 0x01020304u);
  // Four of five bytes are read, so two more do not fit.
  EXPECT_EQ(CodeOf([&] { stream.ReadUint16(); }), CRYPT_ERR_TRUNCATED);
  stream.Seek(-5, BufferStream::Origin::End);
  EXPECT_EQ(stream.ReadByte(), 1);
  EXPECT_EQ(CodeOf([&] { stream.Seek(5, BufferStream::Origin::Current); }), CRYPT_ERR_TRUNCATED);
  EXPECT_EQ(CodeOf([&] { stream.Seek(-2, BufferStream::Origin::Current); }), CRYPT_ERR_TRUNCATED);
  EXPECT_EQ(CodeOf([&] { stream.WriteByte(0); }), CRYPT_ERR_TRUNCATED);
}

TEST(BufferStream, WritesUpToItsCapacity) {
  uint8_t space[8] = {};
  BufferStream stream = BufferStream::ForWriting(space, sizeof space);
  stream.WriteUint16(0x4142);
  EXPECT_EQ(CodeOf([&] { stream.WriteBytes(space, 7); }), CRYPT_ERR_MEMORY);
  EXPECT_EQ(CodeOf([&] { stream.ReadByte(); }), CRYPT_ERR_TRUNCATED);
  // Six bytes are left: "cdefg" and the closing zero.
  stream.WriteFormatted("%s", "cdefghij");  // cut: position moves to the capacity
  EXPECT_EQ(stream.Position(), 8u);
  EXPECT_EQ(space[7], 0);
  EXPECT_EQ(std::string_view(reinterpret_cast<char*>(space), 7), "ABcdefg");
  stream.Seek(3, BufferStream::Origin::Start);
  EXPECT_EQ(stream.EndOfData(), 8u);
}

}  // namespace
}  // namespace vesk
