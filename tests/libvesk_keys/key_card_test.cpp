/*
 * Tests key cards, short texts holding a version, a user ID, a user key and a checksum, from
 * writing them through reading them back to generating key pairs from them. Reader tests go
 * through ReadCard, which puts the text into a file in a temporary folder and hands that file to
 * the library. Malformed cards are mostly edits of the one good card, whereas cards with unusual
 * user keys come from the library's own writer, so that their checksum fits. Handles are closed
 * only where generation succeeded.
 */
#include "tests/libvesk_keys/key_test_support.h"

#include "libvesk/include/vesk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vesk::test {
namespace {

// These are 59 characters: three lines ending in CR LF, then the checksum with no line end.
const std::string kCard = "Version: 01\r\nUser ID: Ivanov I.I.\r\nUser Key: 1234567\r\n=hgeS";

class KeyCards : public ::testing::Test {
 protected:
  void SetUp() override { Keys(); }

  // The buffer starts full of X with no terminator, so the reader has to terminate the ID itself,
  // on failure as well; leftover text would show up in userId.
  int ReadCard(const std::string& text, uint32_t& userKey, std::string& userId) {
    const std::string path = folder_.Path("card.txt");
    WriteBytes(path, text);
    char id[32];
    std::memset(id, 'X', sizeof id);
    const int result = Crypt_ReadKeyCardFromFile(path.c_str(), &userKey, id);
    userId = id;
    return result;
  }

  TempFolder folder_;
};

// The fixture file is compared first, so a changed fixture is not mistaken for a changed writer.
// The returned length leaves out the terminator.
TEST_F(KeyCards, AreWrittenExactlyAsTheFixture) {
  ASSERT_EQ(Fixture("key_card.txt"), kCard);
  char out[256];
  ASSERT_EQ(Crypt_GenKeyCard(out, sizeof out, "Ivanov I.I.", 1234567), static_cast<int>(kCard.size()));
  EXPECT_EQ(std::string(out), kCard);
}

TEST_F(KeyCards, ToFileHaveNoLineEndAfterTheChecksum) {
  const std::string path = folder_.Path("card.txt");
  ASSERT_EQ(Crypt_GenKeyCardToFile(path.c_str(), "Ivanov I.I.", 1234567), static_cast<int>(kCard.size()));
  EXPECT_EQ(ReadBytes(path), kCard);
}

TEST_F(KeyCards, ThatDoNotFitWriteNothing) {
  char out[256];
  // Five characters short of the checksum and its terminator.
  EXPECT_EQ(Crypt_GenKeyCard(out, static_cast<int>(kCard.size()), "Ivanov I.I.", 1234567), 0);
  EXPECT_EQ(Crypt_GenKeyCard(out, 10, "Ivanov I.I.", 1234567), 0);
  // 60 bytes, the 59 characters and the terminator, are just enough; the 59 bytes tried above are
  // not.
  EXPECT_EQ(Crypt_GenKeyCard(out, static_cast<int>(kCard.size()) + 1, "Ivanov I.I.", 1234567),
            static_cast<int>(kCard.size()));
  // Writing to a file has a limit as well, and exceeding it also returns 0.
  const std::string longName(600, 'N');
  EXPECT_EQ(Crypt_GenKeyCardToFile(folder_.Path("long.txt").c_str(), longName.c_str(), 1), 0);
}

TEST_F(KeyCards, ReadBackTheirOwnerAndSerial) {
  uint32_t userKey = 0;
  std::string userId;
  ASSERT_EQ(ReadCard(kCard, userKey, userId), CRYPT_OK);
  EXPECT_EQ(userKey, 1234567u);
  EXPECT_EQ(userId, "Ivanov I.I.");
}

// Of 26 letters, a to t remain. Only the round trip is checked, not whether the writer or the
// reader makes the cut.
TEST_F(KeyCards, KeepTwentyCharactersOfALongUserId) {
  char card[256];
  ASSERT_GT(Crypt_GenKeyCard(card, sizeof card, "Abcdefghijklmnopqrstuvwxyz", 7), 0);
  uint32_t userKey = 0;
  std::string userId;
  ASSERT_EQ(ReadCard(card, userKey, userId), CRYPT_OK);
  EXPECT_EQ(userId, "Abcdefghijklmnopqrst");
  EXPECT_EQ(userKey, 7u);
}

// 4294967295 is 2^32 - 1, the largest serial, and lies above the signed 32-bit range.
TEST_F(KeyCards, CarryEveryThirtyTwoBitSerial) {
  char card[256];
  ASSERT_GT(Crypt_GenKeyCard(card, sizeof card, "Top", 4294967295u), 0);
  uint32_t userKey = 0;
  std::string userId;
  ASSERT_EQ(ReadCard(card, userKey, userId), CRYPT_OK);
  EXPECT_EQ(userKey, 4294967295u);
}

// The user key is read as a signed 32-bit number is read: blanks and a sign may lead. A card
// whose user key line reads so is made by naming the line inside the user ID, which the
// reader ends at the first line end; the checksum then covers it as usual.
struct UserKeyForm {
  const char* written;
  // The value as an unsigned 32-bit number, so a negative one wraps: -1 is read as 2^32 - 1.
  uint32_t read;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const UserKeyForm& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.written)); }

class UserKeyForms : public KeyCards, public ::testing::WithParamInterface<UserKeyForm> {};

TEST_P(UserKeyForms, ReadAsASignedNumberIsRead) {
  char card[256];
  // For " 42" the card holds "User ID: Ivanov", then "User Key:  42", then the writer's own "User
  // Key: 5". No case expects 5, so a reader that took the later line would fail here.
  const std::string userId = std::string("Ivanov\r\nUser Key: ") + GetParam().written;
  ASSERT_GT(Crypt_GenKeyCard(card, sizeof card, userId.c_str(), 5), 0);
  uint32_t userKey = 0;
  std::string readId;
  ASSERT_EQ(ReadCard(card, userKey, readId), CRYPT_OK) << GetParam().written;
  EXPECT_EQ(userKey, GetParam().read) << GetParam().written;
  EXPECT_EQ(readId, "Ivanov");

  CryptKeyHandle secretKey{}, publicKey{};
  // Generating from the same card must arrive at the same number as reading it did.
  ASSERT_EQ(Crypt_GenKey(CRYPT_ENGINE_SOFTWARE, card, -1, &secretKey, &publicKey, 512), CRYPT_OK);
  EXPECT_EQ(publicKey.serial, GetParam().read);
  Crypt_CloseKey(&secretKey);
  Crypt_CloseKey(&publicKey);
}

// "0042x" shows that leading zeros do not mean octal, which would give 34, and that reading stops
// at the first character that is not a digit. "-2147483648" wraps to 2^32 - 2^31 = 2147483648.
// Cases are named by index because test names cannot hold blanks or signs.
INSTANTIATE_TEST_SUITE_P(Cards, UserKeyForms,
                         ::testing::Values(UserKeyForm{" 42", 42}, UserKeyForm{"+42", 42}, UserKeyForm{"\t  +42", 42},
                                           UserKeyForm{"0042x", 42}, UserKeyForm{"-1", 4294967295u},
                                           UserKeyForm{"-2147483648", 2147483648u},
                                           UserKeyForm{"4294967295", 4294967295u}),
                         [](const auto& row) { return "Case" + std::to_string(row.index); });

// The first two values lie one step outside the accepted range, which runs from -2^31 to 2^32 - 1.
// The writer still accepts such a card; the refusal comes on reading.
TEST_F(KeyCards, RejectUserKeysOutsideThirtyTwoBits) {
  for (const char* written : {"-2147483649", "4294967296", " +99999999999"}) {
    char card[256];
    const std::string userId = std::string("Ivanov\r\nUser Key: ") + written;
    ASSERT_GT(Crypt_GenKeyCard(card, sizeof card, userId.c_str(), 5), 0);
    uint32_t userKey = 0;
    std::string readId;
    EXPECT_EQ(ReadCard(card, userKey, readId), CRYPT_ERR_KEY_CARD) << written;
  }
}

struct BadCard {
  const char* what;
  std::string text;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const BadCard& c, std::ostream* os) { *os << c.what; }

class MalformedKeyCards : public KeyCards, public ::testing::WithParamInterface<BadCard> {};

TEST_P(MalformedKeyCards, AreRejected) {
  // Starts at a value other than zero, so the zero expected below shows that a failed read clears
  // it.
  uint32_t userKey = 99;
  std::string userId;
  EXPECT_EQ(ReadCard(GetParam().text, userKey, userId), CRYPT_ERR_KEY_CARD) << GetParam().what;
  EXPECT_EQ(userKey, 0u);
  EXPECT_EQ(userId, "");
}

// Changes the first occurrence only, in a copy. The text must contain `from`: otherwise find
// returns npos and replace throws std::out_of_range.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

// The edited user key and user ID keep the old "=hgeS", which no longer matches their text. The
// short checksum is "=hge", and '*' is not a radix-64 character. The card without a checksum still
// ends with the line end of its user key line.
INSTANTIATE_TEST_SUITE_P(Cards, MalformedKeyCards,
                         ::testing::Values(BadCard{"line end after the checksum", kCard + "\r\n"},
                                           BadCard{"edited user key", Replaced(kCard, "1234567", "1234568")},
                                           BadCard{"edited user ID", Replaced(kCard, "Ivanov", "Ivanof")},
                                           BadCard{"no checksum", kCard.substr(0, kCard.find('='))},
                                           BadCard{"short checksum", kCard.substr(0, kCard.size() - 1)},
                                           BadCard{"checksum outside the alphabet", Replaced(kCard, "=hgeS", "=hg*S")},
                                           BadCard{"other version", Replaced(kCard, "Version: 01", "Version: 02")},
                                           BadCard{"no user key line", Replaced(kCard, "User Key", "User Kez")},
                                           BadCard{"serial beyond 32 bits", Replaced(kCard, "1234567", "4294967296")},
                                           BadCard{"empty", ""}),
                         [](const auto& row) { return "Case" + std::to_string(row.index); });

TEST_F(KeyCards, FromAMissingFileAreNotFound) {
  uint32_t userKey = 5;
  char userId[21] = "x";
  EXPECT_EQ(Crypt_ReadKeyCardFromFile(folder_.Path("none").c_str(), &userKey, userId), CRYPT_ERR_FILE_NOT_FOUND);
  EXPECT_EQ(userKey, 0u);
  // The file is missing here too, yet the null pointer decides the result: arguments are checked
  // before the file is opened.
  EXPECT_EQ(Crypt_ReadKeyCardFromFile(folder_.Path("none").c_str(), nullptr, userId), CRYPT_ERR_ARGS);
}

TEST_F(KeyCards, GiveTheGeneratedPairItsOwnerAndSerial) {
  CryptKeyHandle secretKey{}, publicKey{};
  ASSERT_EQ(Crypt_GenKey(CRYPT_ENGINE_SOFTWARE, kCard.c_str(), -1, &secretKey, &publicKey, 512), CRYPT_OK);
  EXPECT_EQ(secretKey.serial, 1234567u);
  EXPECT_STREQ(secretKey.name, "Ivanov I.I.");
  EXPECT_EQ(secretKey.kind, CRYPT_KEY_SECRET);
  EXPECT_EQ(publicKey.serial, 1234567u);
  EXPECT_EQ(publicKey.kind, CRYPT_KEY_PUBLIC);
  // Matching serials alone would not prove that the halves belong together; a signature made with
  // one and verified with the other does.
  EXPECT_EQ(SignAndVerify(secretKey, publicKey), CRYPT_OK);
  Crypt_CloseKey(&secretKey);
  Crypt_CloseKey(&publicKey);
}

// The steps share one path and depend on their order: the file must not exist for the first call,
// and each later write replaces the contents before it.
TEST_F(KeyCards, FromFilesGenerateOrFail) {
  const std::string path = folder_.Path("card.txt");
  CryptKeyHandle secretKey{}, publicKey{};
  EXPECT_EQ(Crypt_GenKeyFromFile(CRYPT_ENGINE_SOFTWARE, path.c_str(), &secretKey, &publicKey, 512),
            CRYPT_ERR_FILE_NOT_FOUND);
  WriteBytes(path, "");
  // An empty file is a read error here, while Crypt_ReadKeyCardFromFile reports the same file as a
  // bad card.
  EXPECT_EQ(Crypt_GenKeyFromFile(CRYPT_ENGINE_SOFTWARE, path.c_str(), &secretKey, &publicKey, 512),
            CRYPT_ERR_FILE_READ);
  WriteBytes(path, kCard + "\n");
  EXPECT_EQ(Crypt_GenKeyFromFile(CRYPT_ENGINE_SOFTWARE, path.c_str(), &secretKey, &publicKey, 512), CRYPT_ERR_KEY_CARD);
  WriteBytes(path, kCard);
  ASSERT_EQ(Crypt_GenKeyFromFile(CRYPT_ENGINE_SOFTWARE, path.c_str(), &secretKey, &publicKey, 512), CRYPT_OK);
  EXPECT_EQ(publicKey.serial, 1234567u);
  Crypt_CloseKey(&secretKey);
  Crypt_CloseKey(&publicKey);
}

// Each refusal has its own code: engine 1 is a known type but not ready, 7 is no engine type, and
// the system engine does not support generating keys.
TEST_F(KeyCards, GenerateOnlyOnAnEngineThatCan) {
  CryptKeyHandle secretKey{}, publicKey{};
  EXPECT_EQ(Crypt_GenKey(1, kCard.c_str(), -1, &secretKey, &publicKey, 512), CRYPT_ERR_ENGINE_NOT_READY);
  EXPECT_EQ(Crypt_GenKey(7, kCard.c_str(), -1, &secretKey, &publicKey, 512), CRYPT_ERR_ENGINE_TYPE);
  EXPECT_EQ(Crypt_GenKey(CRYPT_ENGINE_SYSTEM, kCard.c_str(), -1, &secretKey, &publicKey, 512), CRYPT_ERR_UNSUPPORTED);
}

}  // namespace
}  // namespace vesk::test
