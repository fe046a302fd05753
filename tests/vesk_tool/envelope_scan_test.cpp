/*
 * Checks that a file holding several envelopes is split into them by the lengths in their headers,
 * and that damaged ones are refused. A helper builds envelopes with known fields. The tests join,
 * cut or alter them and compare what the scanner reports: header fields, slices, and whether
 * foreign bytes follow.
 */
#include "tools/vesk/envelope_scan.h"

#include <cstdio>

#include <gtest/gtest.h>

namespace vesktool {
namespace {

// An envelope laid out as the library writes it.
std::string Envelope(const std::string& type, const std::string& name1, unsigned serial1, const std::string& name2,
                     unsigned serial2, const std::string& text, const std::string& signature) {
  char line[128];
  std::snprintf(line, sizeof line, "%02d%-2.2s%08zu%08zu%08zu\r\n", 1, type.c_str(), text.size(), text.size(),
                signature.size());
  std::string body = line;
  // Name lines have a fixed width: the format pads or cuts the name to twenty characters, then
  // come eight digits.
  std::snprintf(line, sizeof line, "%-20.20s%08u\r\n", name1.c_str(), serial1);
  body += line;
  std::snprintf(line, sizeof line, "%-20.20s%08u\r\n", name2.c_str(), serial2);
  body += line;
  body += "BEGIN\r\n" + text + "\r\nEND\r\nBEGIN SIGNATURE\r\n" + signature + "\r\nEND SIGNATURE";
  // The leading eight digits count the bytes after themselves.
  std::snprintf(line, sizeof line, "%08zu", body.size());
  return line + body;
}

TEST(EnvelopeScanTest, WalksEveryEnvelopeOfAKeyFile) {
  // The text holds an END line of its own, so a reader that looked for END instead of using the
  // length would stop early.
  const std::string first = Envelope("NS", "Gateway", 100, "", 0, "AAAA\r\nEND\r\n=abcd", "");
  const std::string second = Envelope("NS", "Point", 200, "Gateway", 100, "BBBB", "SIG");
  const std::string file = "\r\n" + first + "\r\n" + second + "\r\n";

  const EnvelopeScan scan = ScanEnvelopes(file);
  ASSERT_EQ(scan.envelopes.size(), 2u);
  EXPECT_FALSE(scan.trailing_garbage);
  const EnvelopeHeader& a = scan.envelopes[0];
  EXPECT_EQ(a.type, "NS");
  EXPECT_EQ(a.name1, "Gateway");
  EXPECT_EQ(a.serial1, 100u);
  EXPECT_EQ(a.signature_length, 0u);
  const EnvelopeHeader& b = scan.envelopes[1];
  EXPECT_EQ(b.name2, "Gateway");
  EXPECT_EQ(b.serial2, 100u);
  EXPECT_EQ(b.signature_length, 3u);
  // Each slice is one envelope on its own, as the library is handed it.
  EXPECT_NE(file.substr(b.offset, b.length).find(second), std::string::npos);
  // The last slice takes in the closing line end.
  EXPECT_EQ(b.offset + b.length, file.size());
}

TEST(EnvelopeScanTest, StopsAtBytesThatAreNoEnvelope) {
  const std::string file = Envelope("NS", "A", 1, "", 0, "T", "") + "\r\ngarbage";
  const EnvelopeScan scan = ScanEnvelopes(file);
  EXPECT_EQ(scan.envelopes.size(), 1u);
  EXPECT_TRUE(scan.trailing_garbage);
}

TEST(EnvelopeScanTest, NoCutOrDamagedEnvelopeIsTakenForOne) {
  const std::string whole = Envelope("SM", "Signer", 7, "", 0, "hello", "SIGNATURE");
  ASSERT_TRUE(ReadEnvelopeHeader(whole, 0));
  // The longest prefix tried lacks the 13 bytes of END SIGNATURE and the line feed before them.
  for (size_t cut = 0; cut + 13 < whole.size(); ++cut) {
    EXPECT_FALSE(ReadEnvelopeHeader(whole.substr(0, cut), 0)) << "cut at " << cut;
  }
  std::string long_text_length = whole;
  // Byte 19 is the last digit of the first text length (8 + 2 + 2 + 8 bytes), so 5 becomes 9 while
  // the second length still says 5.
  long_text_length[19] = '9';  // the text runs past the end
  EXPECT_FALSE(ReadEnvelopeHeader(long_text_length, 0));
  EXPECT_FALSE(ReadEnvelopeHeader(Envelope("SM", "S", 7, "", 0, "", "SIG"), 0));  // empty text
}

}  // namespace
}  // namespace vesktool
