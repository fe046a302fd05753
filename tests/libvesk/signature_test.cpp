/*
 * Runs the signing and verifying calls from end to end with real RSA keys. The fixture opens a
 * secret and a public handle for one key; Sign produces a whole document, Sign2 just the armored
 * signature block, and the tests then verify, damage or rebuild these. Results are also held
 * against a stored document and against OpenSSL, so an error shared by the signing and verifying
 * sides would still show. The hash choice and the clock are shared by the process, and TearDown
 * puts both back.
 */
#include "libvesk/include/vesk.h"
#include "libvesk/src/core/library_state.h"
#include "libvesk/src/engine/engine_table.h"
#include "libvesk/src/format/radix64.h"
#include "libvesk/src/format/packet_writer.h"
#include "libvesk/src/sign/signature.h"
#include "tests/libvesk/test_keys.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <string>
#include <vector>

namespace vesk {
namespace {

constexpr uint32_t kSerial = 1234;

// One OpenSSL key for the whole suite: generating keys is the slow part.
class Signatures : public ::testing::Test {
 protected:
  // release hands the key over to the static pointer, so TearDownTestSuite has to free it.
  static void SetUpTestSuite() { key_ = test::GenerateOpenSslKey(1024).release(); }
  static void TearDownTestSuite() { EVP_PKEY_free(key_); }

  // The library must be running before the handles are opened. Both handles get the same serial
  // and the same key, so what secret_ signs public_ can verify.
  void SetUp() override {
    ASSERT_EQ(Crypt_Initialize(), 0);
    ASSERT_EQ(Crypt_SetHashAlg(CRYPT_HASH_MD5), 0);
    ASSERT_EQ(
        test::OpenOnEngine0(test::RecordFromOpenSsl(key_, kTagSecretKey), CRYPT_KEY_SECRET, kSerial, "Ivanov", secret_),
        0);
    ASSERT_EQ(
        test::OpenOnEngine0(test::RecordFromOpenSsl(key_, kTagPublicKey), CRYPT_KEY_PUBLIC, kSerial, "Ivanov", public_),
        0);
  }
  // Handles are closed while the library is still running. The hash choice outlives Crypt_Done, so
  // it is set back to MD5 for later tests, and so is the clock that one test replaces.
  void TearDown() override {
    Crypt_CloseKey(&secret_);
    Crypt_CloseKey(&public_);
    Library().now = CurrentTime;
    Crypt_SetHashAlg(CRYPT_HASH_MD5);
    Crypt_Done();
  }

  std::string Sign(const std::string& text) {
    // The extra 4096 bytes hold the header lines, the markers and the armored signature around the
    // text.
    std::vector<char> out(text.size() + 4096);
    const int written =
        Crypt_Sign(text.data(), static_cast<int>(text.size()), out.data(), static_cast<int>(out.size()), &secret_);
    EXPECT_GT(written, 0);
    return written > 0 ? std::string(out.data(), static_cast<size_t>(written)) : "";
  }

  std::string Sign2(const std::string& text) {
    char out[2048];
    const int written = Crypt_Sign2(text.data(), static_cast<int>(text.size()), out, sizeof out, &secret_);
    EXPECT_GT(written, 0);
    return written > 0 ? std::string(out, static_cast<size_t>(written)) : "";
  }

  int Verify(const std::string& document) {
    return Crypt_Verify(document.data(), static_cast<int>(document.size()), nullptr, nullptr, &public_);
  }

  static EVP_PKEY* key_;
  CryptKeyHandle secret_{};
  CryptKeyHandle public_{};
};

EVP_PKEY* Signatures::key_ = nullptr;

// Re-armors a signature block after changing one byte of its packets.
std::string WithPacketByte(const std::string& block, size_t index, uint8_t flip) {
  uint8_t packets[2048];
  const int length = Unarmor(block.data(), block.size(), packets, sizeof packets);
  EXPECT_GT(length, static_cast<int>(index));
  // The block is armored again after the change, which gives it a matching checksum. The damage
  // therefore reaches the signature check instead of failing at decoding.
  packets[index] ^= flip;
  char armored[4096];
  const int written = Armor(packets, static_cast<size_t>(length), armored, sizeof armored);
  return std::string(armored, static_cast<size_t>(written));
}

TEST_F(Signatures, SignedDocumentsVerifyWithEitherHash) {
  const std::string text = "SD=1\r\nAP=2\r\nSUM=10.00\r\n";
  for (const int hash : {CRYPT_HASH_MD5, CRYPT_HASH_SHA256}) {
    ASSERT_EQ(Crypt_SetHashAlg(hash), 0);
    const std::string document = Sign(text);
    // The other hash is selected before verifying, so success shows that the algorithm comes from
    // the signature and not from the current setting.
    ASSERT_EQ(Crypt_SetHashAlg(hash == CRYPT_HASH_MD5 ? CRYPT_HASH_SHA256 : CRYPT_HASH_MD5), 0);
    const char* signedText = nullptr;
    int signedLength = 0;
    // A length of -1 makes the call measure the zero-terminated text itself. The signed text comes
    // back as a pointer into the document, so it lives only as long as the document does.
    ASSERT_EQ(Crypt_Verify(document.data(), -1, &signedText, &signedLength, &public_), 0);
    EXPECT_EQ(std::string(signedText, static_cast<size_t>(signedLength)), text);
    EXPECT_GE(signedText, document.data());
    EXPECT_LT(signedText, document.data() + document.size());
  }
}

TEST_F(Signatures, ReproduceTheHandWrittenDocument) {
  // Made outside the library from the document layout, with the key below and this time.
  const std::string fixture = test::ReadFile(VESK_TEST_DATA "/signed_md5.txt");
  ASSERT_FALSE(fixture.empty());
  test::EvpKey signer = test::LoadOpenSslKey(VESK_TEST_DATA "/signer512.pem");
  CryptKeyHandle secret, open;
  ASSERT_EQ(test::OpenOnEngine0(test::RecordFromOpenSsl(signer.get(), kTagSecretKey), CRYPT_KEY_SECRET, kSerial,
                                "Ivanov", secret),
            0);
  ASSERT_EQ(test::OpenOnEngine0(test::RecordFromOpenSsl(signer.get(), kTagPublicKey), CRYPT_KEY_PUBLIC, kSerial,
                                "Ivanov", open),
            0);
  // The creation time is part of the signed bytes, so the clock must stand still for the output to
  // match the stored document.
  Library().now = [] { return uint32_t{1700000000}; };

  const std::string text = "SD=1001\r\nAP=2002\r\nOP=3003\r\nDATE=01.02.2024 10:20:30\r\n";
  char out[1024];
  const int written = Crypt_Sign(text.c_str(), -1, out, sizeof out, &secret);
  EXPECT_EQ(std::string(out, static_cast<size_t>(written > 0 ? written : 0)), fixture);
  // Passing the exact document length as the size leaves the terminator no place, and the answer
  // is 0 as it is for WriteEnvelope.
  EXPECT_EQ(Crypt_Sign(text.c_str(), -1, out, written, &secret), 0);  // no room for the zero
  EXPECT_EQ(Crypt_Verify(fixture.data(), static_cast<int>(fixture.size()), nullptr, nullptr, &open), 0);
  Crypt_CloseKey(&secret);
  Crypt_CloseKey(&open);
}

TEST_F(Signatures, AnyChangedByteBreaksTheSignature) {
  const std::string text = "AMOUNT=100.00\r\n";
  std::string document = Sign(text);
  // AMOUNT= has seven characters, so this turns 100.00 into 900.00. The length stays the same and
  // the document still parses.
  document[document.find("AMOUNT=1") + 7] = '9';
  EXPECT_EQ(Verify(document), CRYPT_ERR_BAD_SIGNATURE);

  const std::string block = Sign2(text);
  ASSERT_EQ(Crypt_Verify3(text.data(), -1, block.data(), -1, &public_), 0);
  // Packet offsets: 3 header bytes, version, trailer length, then the trailer; the value ends
  // the signature packet, three bytes before the end of the trust packet.
  const size_t trailerCreated = 3 + 2 + 8;
  uint8_t packets[2048];
  const size_t packetLength = static_cast<size_t>(Unarmor(block.data(), block.size(), packets, sizeof packets));
  // The trust packet takes the last three bytes, so the value ends at length - 4; in a 26-byte
  // sequence that would be 22.
  const size_t lastValueByte = packetLength - 4;
  for (const size_t index : {trailerCreated, lastValueByte}) {
    const std::string damaged = WithPacketByte(block, index, 0x01);
    EXPECT_EQ(Crypt_Verify3(text.data(), -1, damaged.data(), -1, &public_), CRYPT_ERR_BAD_SIGNATURE)
        << "byte " << index;
  }
}

TEST_F(Signatures, DocumentTypeAndEmptySignature) {
  std::string document = Sign("X=1\r\n");
  std::string other = document;
  // The type follows the 8-digit total and the 2-digit version, at offset 10.
  other.replace(10, 2, "NS");
  EXPECT_EQ(Verify(other), CRYPT_ERR_DOC_TYPE);
  EXPECT_EQ(Verify(""), CRYPT_ERR_DOC_TYPE);
  EXPECT_EQ(Verify("garbage"), CRYPT_ERR_FORMAT);

  // The header's signer is not consulted.
  std::string renamed = document;
  // Offset 38 is the start of the first name line, and the replacement keeps its 28 characters: a
  // name padded to 20 and an 8-digit serial.
  renamed.replace(38, 28, "Somebody else       00009999");
  EXPECT_EQ(Verify(renamed), 0);

  // 17 is the length of the marker with its line end, so begin and end enclose exactly the armored
  // block.
  const size_t begin = document.find("BEGIN SIGNATURE\r\n") + 17;
  const size_t end = document.find("\r\nEND SIGNATURE");
  std::string unsigned_ = document.substr(0, begin) + document.substr(end);
  // The signature length is the last field of the first line, at 8 + 2 + 2 + 8 + 8 = 28. The total
  // in front keeps its old value, and the result is still the algorithm code rather than a format
  // error.
  unsigned_.replace(28, 8, "00000000");
  EXPECT_EQ(Verify(unsigned_), CRYPT_ERR_ALGORITHM);
}

TEST_F(Signatures, InteroperateWithOpenSsl) {
  const std::string text = "interop\r\n";
  for (const int hash : {CRYPT_HASH_MD5, CRYPT_HASH_SHA256}) {
    ASSERT_EQ(Crypt_SetHashAlg(hash), 0);
    const std::string block = Sign2(text);
    SignatureRecord record{};
    ReadSignatureBlock(block.data(), block.size(), record);
    const EVP_MD* md = hash == CRYPT_HASH_MD5 ? EVP_md5() : EVP_sha256();
    std::string hashed = text;
    // What gets hashed is the text followed by the raw trailer bytes, which ties the serial and
    // the creation time to the signature.
    hashed.append(reinterpret_cast<const char*>(record.trailer), record.trailerLength);
    uint8_t digest[32];
    unsigned digestLength = 0;
    ASSERT_EQ(EVP_Digest(hashed.data(), hashed.size(), digest, &digestLength, md, nullptr), 1);
    // A 1024-bit signature is 128 bytes long and sits at the end of the 256-byte value.
    EXPECT_TRUE(
        test::OpenSslVerifiesDigest(key_, md, digest, digestLength, record.value + sizeof record.value - 128, 128));

    // And the other way: OpenSSL's signature in our packet verifies.
    const std::string theirs = test::OpenSslSignsDigest(key_, md, digest, digestLength);
    // Clearing first keeps the bytes in front of the right-aligned value zero. The rest of the
    // record can stay, because OpenSSL signed the same digest.
    std::memset(record.value, 0, sizeof record.value);
    std::memcpy(record.value + sizeof record.value - theirs.size(), theirs.data(), theirs.size());
    CheckRequest request;
    request.data = reinterpret_cast<const uint8_t*>(text.data());
    request.length = text.size();
    request.key = &public_;
    request.record = &record;
    request.engine = &Engines()[0];
    EXPECT_EQ(CheckSignature(request), 0);
  }
}

TEST_F(Signatures, InlineSignaturesAreNormalisedBeforeTheyAreChecked) {
  // Signing does not normalise, so the text has to be signed in its final form: blanks trimmed at
  // both ends of a line, inner runs reduced to one space, empty lines dropped, and a bare line
  // feed between lines.
  const std::string normalised = "PAY 10\nTO ivan";
  const std::string block = Sign2(normalised);
  const std::string inlined =
      "\r\n  PAY \t 10\r\n\r\nTO ivan  \r\nBEGIN SIGNATURE\r\n" + block + "\r\nEND SIGNATURE\r\n";
  const char* signedText = nullptr;
  int signedLength = 0;
  ASSERT_EQ(Crypt_Verify_Detached(inlined.c_str(), -1, &signedText, &signedLength, &public_), 0);
  // The input contains no such run of characters, so unlike with Crypt_Verify the result cannot be
  // a slice of it.
  EXPECT_EQ(std::string(signedText, static_cast<size_t>(signedLength)), normalised);
  EXPECT_EQ(signedText[signedLength], '\0');

  // Crypt_Verify3 takes the text byte for byte, so the untidied form fails against the same block.
  const std::string raw = "PAY \t 10\r\n\r\nTO ivan";
  EXPECT_EQ(Crypt_Verify3(raw.data(), -1, block.data(), -1, &public_), CRYPT_ERR_BAD_SIGNATURE);

  // Missing or incomplete markers are a format error; with both markers in place, contents that
  // cannot be unarmored are a decoding error.
  EXPECT_EQ(Crypt_Verify_Detached("no markers", -1, nullptr, nullptr, &public_), CRYPT_ERR_FORMAT);
  EXPECT_EQ(Crypt_Verify_Detached("x BEGIN SIGNATURE abc", -1, nullptr, nullptr, &public_), CRYPT_ERR_FORMAT);
  EXPECT_EQ(Crypt_Verify_Detached("x\nBEGIN SIGNATURE\n!!!!\nEND SIGNATURE", -1, nullptr, nullptr, &public_),
            CRYPT_ERR_DECODE);
}

// Travels through the lookup's first user value: answer and record tell Lookup what to do, calls
// and serial report what it was asked. record is borrowed and must outlive the verification.
struct LookupLog {
  int calls = 0;
  uint32_t serial = 0;
  int answer = 0;
  const KeyRecord* record = nullptr;
};

// A nonzero answer is returned before the handle is touched, which stands for a failed search.
// Otherwise the key is opened into the handle the library supplied.
int Lookup(uint32_t serial, CryptKeyHandle* handle, void* value1, void*) {
  auto* log = static_cast<LookupLog*>(value1);
  ++log->calls;
  log->serial = serial;
  if (log->answer != 0) return log->answer;
  return test::OpenOnEngine0(*log->record, CRYPT_KEY_PUBLIC, serial, "found", *handle);
}

TEST_F(Signatures, Verify2OpensTheSignerThroughTheLookup) {
  const std::string block = Sign2("T=1");
  const std::string inlined = "T=1\nBEGIN SIGNATURE\n" + block + "\nEND SIGNATURE";
  const KeyRecord record = test::RecordFromOpenSsl(key_, kTagPublicKey);
  LookupLog log;
  log.record = &record;
  uint32_t signer = 0;
  EXPECT_EQ(Crypt_Verify2(inlined.c_str(), -1, Lookup, &log, nullptr, &signer), 0);
  EXPECT_EQ(signer, kSerial);
  EXPECT_EQ(log.serial, kSerial);

  // The lookup's own code must reach the caller unchanged. The signer output is optional, as the
  // null here shows.
  log.answer = 5;
  EXPECT_EQ(Crypt_Verify2(inlined.c_str(), -1, Lookup, &log, nullptr, nullptr), 5);

  // The serial written into a signature comes from the handle, so zero makes it anonymous. answer
  // is still 5, so a lookup made by mistake would show in the result as well as in the call count.
  secret_.serial = 0;
  const std::string anonymous = "T=1\nBEGIN SIGNATURE\n" + Sign2("T=1") + "\nEND SIGNATURE";
  log.calls = 0;
  EXPECT_EQ(Crypt_Verify2(anonymous.c_str(), -1, Lookup, &log, nullptr, nullptr), CRYPT_ERR_NO_SIGNER);
  EXPECT_EQ(log.calls, 0);
}

}  // namespace
}  // namespace vesk
