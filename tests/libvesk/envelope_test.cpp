/*
 * Checks how WriteEnvelope and ReadEnvelope turn an EnvelopeRecord into text and back, with the
 * hand-written kFixture as the fixed point between them. FixtureRecord holds the same content as
 * fields; the tests alter a copy of the record before writing, or a piece of the text before
 * reading. The text in the fixture contains an END line of its own, so a reader that searched for
 * the marker instead of using the declared length would stop too early.
 */
#include "libvesk/src/format/envelope.h"

#include "libvesk/include/vesk.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vesk {
namespace {

// Written by hand from the layout: 36-character first line, two 28-character name lines,
// the text between BEGIN and END, the signature section, no line end after END SIGNATURE.
const std::string kFixture =
    "00000156"
    "01"
    "SM"
    "00000017"
    "00000017"
    "00000003"
    "\r\n"
    "Ivanov              "
    "00001234"
    "\r\n"
    "                    "
    "00000000"
    "\r\n"
    "BEGIN\r\n"
    "Hello\r\nEND\r\nworld"
    "\r\nEND\r\n"
    "BEGIN SIGNATURE\r\n"
    "SIG"
    "\r\nEND SIGNATURE";

// The total at the front of kFixture counts what follows it: 38 + 60 + 7 + 17 + 7 + 17 + 3 + 15 =
// 164 characters, less its own 8, is 156. name2 and serial2 stay as constructed and must come out
// as twenty spaces and eight zeros. text and signature point at string literals, so copies of the
// record stay valid.
EnvelopeRecord FixtureRecord() {
  EnvelopeRecord record;
  record.version = 1;
  std::memcpy(record.type, "SM", 3);
  SetEnvelopeName(record.name1, "Ivanov");
  record.serial1 = 1234;
  record.text = "Hello\r\nEND\r\nworld";
  record.textLength = 17;
  record.plainLength = 17;
  record.signature = "SIG";
  record.signatureLength = 3;
  return record;
}

// Turns a result of zero or less into text such as <0>, so that one EXPECT_EQ can compare either
// content or failure. The returned length leaves out the terminating zero, which is checked here.
std::string Write(const EnvelopeRecord& record, size_t size = 4096) {
  std::vector<char> out(size);
  const int written = WriteEnvelope(out.data(), out.size(), &record);
  if (written <= 0) return "<" + std::to_string(written) + ">";
  EXPECT_EQ(out[static_cast<size_t>(written)], '\0');
  return std::string(out.data(), static_cast<size_t>(written));
}

int Read(const std::string& text, EnvelopeRecord& record) { return ReadEnvelope(text.data(), text.size(), &record); }

TEST(Envelope, WritesTheExactLayout) { EXPECT_EQ(Write(FixtureRecord()), kFixture); }

// The fixture is 164 characters, so 165 bytes is the smallest buffer that works. At 164 just the
// terminator is missing; at 8 there is room for the total field and nothing else.
TEST(Envelope, ReturnsZeroWhenTheTerminatorDoesNotFit) {
  EXPECT_EQ(Write(FixtureRecord(), kFixture.size() + 1), kFixture);
  for (const size_t size : {kFixture.size(), kFixture.size() - 1, size_t{40}, size_t{8}}) {
    EXPECT_EQ(Write(FixtureRecord(), size), "<0>") << "size " << size;
  }
  EXPECT_EQ(WriteEnvelope(nullptr, 10, nullptr), CRYPT_ERR_ARGS);
}

TEST(Envelope, ReadsTheFixtureByLengthNotByContent) {
  EnvelopeRecord record;
  const std::string text = " \t\r\n" + kFixture + "\r\nnext";
  // The four blanks in front and the line end behind count as consumed, 4 + 164 + 2 = 170, so the
  // result is the offset of whatever comes next.
  ASSERT_EQ(Read(text, record), static_cast<int>(4 + kFixture.size() + 2));
  EXPECT_EQ(record.version, 1);
  EXPECT_STREQ(record.type, "SM");
  EXPECT_STREQ(record.name1, "Ivanov");
  EXPECT_EQ(record.serial1, 1234u);
  EXPECT_STREQ(record.name2, "");
  EXPECT_EQ(record.serial2, 0u);
  EXPECT_EQ(std::string(record.text, static_cast<size_t>(record.textLength)), "Hello\r\nEND\r\nworld");
  // 4 blanks, 38 for the first line, 60 for the name lines and 7 for BEGIN with its line end make
  // offset 109. The record must not outlive the text it was read from.
  EXPECT_EQ(record.text, text.data() + 4 + 38 + 60 + 7);  // points into the caller's data
  EXPECT_EQ(record.plainLength, 17);
  EXPECT_EQ(std::string(record.signature, static_cast<size_t>(record.signatureLength)), "SIG");
}

TEST(Envelope, ReadsEnvelopesOneAfterAnother) {
  EnvelopeRecord second = FixtureRecord();
  second.serial1 = 77;
  // The length decides what is written: signature still points at SIG, but none of it goes out.
  second.signatureLength = 0;
  const std::string text = kFixture + "\r\n" + Write(second) + "\r\n";
  EnvelopeRecord record;
  const int first = Read(text, record);
  ASSERT_GT(first, 0);
  const std::string rest = text.substr(static_cast<size_t>(first));
  ASSERT_GT(Read(rest, record), 0);
  EXPECT_EQ(record.serial1, 77u);
  EXPECT_EQ(record.signatureLength, 0);
}

TEST(Envelope, NamesAreCutToTwentyAndLoseTrailingSpaces) {
  EnvelopeRecord written = FixtureRecord();
  // Twenty-five letters lose the last five. The serial below is the largest that fits its eight
  // digits.
  SetEnvelopeName(written.name1, "ABCDEFGHIJKLMNOPQRSTUVWXY");
  SetEnvelopeName(written.name2, "Petrov   ");
  written.serial2 = 99999999;
  EnvelopeRecord record;
  ASSERT_GT(Read(Write(written), record), 0);
  EXPECT_STREQ(record.name1, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_STREQ(record.name2, "Petrov");
  EXPECT_EQ(record.serial2, 99999999u);
}

struct BrokenEnvelope {
  const char* name;
  std::string from;
  std::string to;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const BrokenEnvelope& c, std::ostream* os) { *os << c.name; }

class BrokenEnvelopes : public ::testing::TestWithParam<BrokenEnvelope> {};

// Each case changes one piece of the fixture; every one of them is a format error.
TEST_P(BrokenEnvelopes, AreRejected) {
  std::string text = kFixture;
  // find takes the first match, so a search string includes its neighbours where a piece repeats:
  // 00000017 stands in the fixture twice, and an END line occurs inside the text as well as after
  // it.
  const size_t at = text.find(GetParam().from);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, GetParam().from.size(), GetParam().to);
  EnvelopeRecord record;
  EXPECT_EQ(Read(text, record), CRYPT_ERR_FORMAT);
}

// The edits leave the other fields alone. SIGX keeps the declared signature length of 3, and
// worldX puts the X where the line end must follow the 17th text byte. A text length of 99999
// reaches past the 164 characters present.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenEnvelopes,
    ::testing::Values(BrokenEnvelope{"text_length_zero", "SM00000017", "SM00000000"},
                      BrokenEnvelope{"text_length_not_digits", "SM00000017", "SM0000001x"},
                      BrokenEnvelope{"total_zero", "00000156", "00000000"},
                      BrokenEnvelope{"header_line_short", "00000003\r\n", "0000003\r\n"},
                      BrokenEnvelope{"name_line_long", "00001234\r\n", "000001234\r\n"},
                      BrokenEnvelope{"begin_missing", "BEGIN\r\nHello", "BEGIn\r\nHello"},
                      BrokenEnvelope{"text_not_followed_by_line_end", "world\r\nEND\r\nBEGIN S",
                                     "worldX\r\nEND\r\nBEGIN S"},
                      BrokenEnvelope{"end_missing", "world\r\nEND\r\n", "world\r\nEND.\r\n"},
                      BrokenEnvelope{"signature_marker_missing", "BEGIN SIGNATURE", "BEGIN_SIGNATURE"},
                      BrokenEnvelope{"signature_longer_than_declared", "SIG\r\n", "SIGX\r\n"},
                      BrokenEnvelope{"end_signature_missing", "\r\nEND SIGNATURE", "\r\nEND SIGNATUR"},
                      BrokenEnvelope{"text_runs_past_data", "SM00000017", "SM00099999"}),
    halcyra::test::ByCaseName());

TEST(Envelope, EmptyTextCanBeWrittenButNotRead) {
  EnvelopeRecord written = FixtureRecord();
  written.textLength = 0;
  const std::string text = Write(written);
  // Dropping the 17 text bytes lowers the total from 156 to 139.
  ASSERT_EQ(text.substr(0, 20), "0000013901SM00000000");
  EnvelopeRecord record;
  EXPECT_EQ(Read(text, record), CRYPT_ERR_FORMAT);
}

TEST(Envelope, NineDigitSerialsCannotBeReadBack) {
  EnvelopeRecord written = FixtureRecord();
  // One digit more than the serial field holds, so the value does not survive a round trip.
  written.serial1 = 123456789;
  EnvelopeRecord record;
  EXPECT_EQ(Read(Write(written), record), CRYPT_ERR_FORMAT);
}

TEST(Envelope, EmptyAndNullInputs) {
  EnvelopeRecord record;
  // No data at all is the plain result 0, while data made up of blanks is a format error.
  EXPECT_EQ(ReadEnvelope("", 0, &record), 0);
  EXPECT_EQ(ReadEnvelope(nullptr, 5, &record), CRYPT_ERR_ARGS);
  EXPECT_EQ(Read("   \r\n", record), CRYPT_ERR_FORMAT);
}

}  // namespace
}  // namespace vesk
