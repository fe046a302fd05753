// What a listing reads of a secret key file without its passphrase, and that damaged text reads
// as nothing rather than as a key.
#include <gtest/gtest.h>

#include <string>

#include "tools/vesk/secret_key_summary.h"
#include "tests/support/case_name.h"

namespace vesktool {
namespace {

// A secret key packet of serial 4242, created 1700000000, a 1024-bit modulus, protection 0.
const std::string kClearKey =
    "lQCoAwAAEJJlU/EAEjQBBAD/////////////////////////////////////////\r\n"
    "////////////////////////////////////////////////////////////////\r\n"
    "////////////////////////////////////////////////////////////////\r\n"
    "/wARAQABAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\n=fXTO";
// The same with protection 1.
const std::string kProtectedKey =
    "lQCoAwAAEJJlU/EAEjQBBAD/////////////////////////////////////////\r\n"
    "////////////////////////////////////////////////////////////////\r\n"
    "////////////////////////////////////////////////////////////////\r\n"
    "/wARAQABAQAAAAAAAAAAAAAAAAAAAAAAAAAA\r\n=UfhT";

// Both texts carry the same head, so the expected serial, date and size are shared and just the
// protection flag differs between the two passes. The ASSERT comes first because reading the
// fields of an empty optional is undefined.
TEST(SecretKeySummaryTest, ReadsTheClearHeadOfTheKeyPacket) {
  for (const auto& [text, protection] : {std::pair{kClearKey, false}, std::pair{kProtectedKey, true}}) {
    const auto summary = SummariseSecretKey(text);
    ASSERT_TRUE(summary) << text;
    EXPECT_EQ(summary->serial, 4242u);
    EXPECT_EQ(summary->created, 1700000000u);
    EXPECT_EQ(summary->bits, 1024u);
    EXPECT_EQ(summary->protected_by_passphrase, protection);
  }
}

// The text is a std::string rather than a pointer because several cases are cut or altered from
// kClearKey when the suite is set up.
struct DamagedCase {
  const char* name;
  std::string text;
};

class DamagedSecretKeyTest : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedSecretKeyTest, ReadsAsNothing) { EXPECT_FALSE(SummariseSecretKey(GetParam().text)); }

// Works on its own copy, so kClearKey stays whole for the other cases. The position must lie
// inside the text, as operator[] does not check it.
std::string WithCharacter(std::string text, size_t at, char c) {
  text[at] = c;
  return text;
}

// NoChecksum cuts at the last '=', which starts the checksum line. ChangedByte turns the B at
// position 20 into an A: still a base64 character, but the checksum is left as it was and no
// longer fits. EightBitCharacter is outside the alphabet and negative where char is signed.
// PartialGroup keeps 6 characters, one group of four and half of another. ThreeBytesOnly is one
// whole group, too short for a key's head. PacketLongerThanTheData keeps the clear key's first
// line but stops after 64 + 16 characters, which is 60 bytes.
INSTANTIATE_TEST_SUITE_P(
    , DamagedSecretKeyTest,
    testing::Values(DamagedCase{"Empty", ""}, DamagedCase{"ChecksumOnly", "=fXTO"},
                    DamagedCase{"NoChecksum", kClearKey.substr(0, kClearKey.rfind('='))},
                    DamagedCase{"ChangedByte", WithCharacter(kClearKey, 20, 'A')},
                    DamagedCase{"EightBitCharacter", WithCharacter(kClearKey, 20, '\xC0')},
                    DamagedCase{"PartialGroup", kClearKey.substr(0, 6) + "\r\n=fXTO"},
                    DamagedCase{"ThreeBytesOnly", "AQID\r\n=Z2GT"},
                    DamagedCase{"APublicKeyPacket",
                                "mQCoAwAAEJJlU/EAEjQBBAD/////////////////////////////////////////\r\n"
                                "////////////////////////////////////////////////////////////////\r\n"
                                "////////////////////////////////////////////////////////////////\r\n"
                                "/wARAQABAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\n=aUFu"},
                    DamagedCase{"UnknownProtection",
                                "lQCoAwAAEJJlU/EAEjQBBAD/////////////////////////////////////////\r\n"
                                "////////////////////////////////////////////////////////////////\r\n"
                                "////////////////////////////////////////////////////////////////\r\n"
                                "/wARAQABAgAAAAAAAAAAAAAAAAAAAAAAAAAA\r\n=JG30"},
                    DamagedCase{"PacketLongerThanTheData",
                                "lQCoAwAAEJJlU/EAEjQBBAD/////////////////////////////////////////\r\n"
                                "////////////////\r\n=vfRc"}),
    halcyra::test::ByCaseName());

}  // namespace
}  // namespace vesktool
