// Secrets do not outlive the call that used them: neither on the stack below the caller, where
// the next call's frames would find them, nor in heap blocks handed back to the allocator.
// Both checks look at memory no object owns any more, so they run in plain builds only.
#include "tests/libvesk_keys/key_test_support.h"

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/key_record.h"
#include "libvesk/src/engine/engine_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VESK_PLAIN_BUILD 0
#else
#define VESK_PLAIN_BUILD 1
#endif

namespace {

// Heap blocks are looked at as they are released, while a marker is set.
const uint8_t* heapMarker = nullptr;
size_t heapMarkerLength = 0;
std::atomic<bool> heapMarkerSeen{false};

[[maybe_unused]] void Inspect(const void* block, size_t size) {
  if (heapMarker == nullptr || block == nullptr) return;
  if (memmem(block, size, heapMarker, heapMarkerLength) != nullptr) heapMarkerSeen = true;
}

}  // namespace

#if VESK_PLAIN_BUILD
// The replacements pair with the C library's allocator, which the compiler cannot know.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (void* block = std::malloc(size != 0 ? size : 1)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
  Inspect(block, block != nullptr ? malloc_usable_size(block) : 0);
  std::free(block);
}
void operator delete(void* block, std::size_t size) noexcept {
  Inspect(block, size);
  std::free(block);
}
#endif

namespace vesk::test {
namespace {

constexpr size_t kStackScan = 32 * 1024;

// Whether the marker (in either byte order: numbers lie on the stack least significant limb
// first) is in the stack below the caller's frame. No call is made while looking, so the
// bytes looked at are those the previous calls left.
[[gnu::noinline]] bool StackBelowHolds(const uint8_t* marker, size_t length) {
  const auto* top = static_cast<const volatile uint8_t*>(__builtin_frame_address(0)) - 256;
  const volatile uint8_t* bottom = top - kStackScan;
  bool found = false;
  for (const volatile uint8_t* at = bottom; at + length <= top && !found; ++at) {
    bool forward = true;
    bool backward = true;
    for (size_t i = 0; i < length && (forward || backward); ++i) {
      forward = forward && at[i] == marker[i];
      backward = backward && at[i] == marker[length - 1 - i];
    }
    found = forward || backward;
  }
  return found;
}

// Zeroes the stack below the caller, so that a later look finds only what the next call left.
[[gnu::noinline]] void ClearStackBelow() {
  volatile uint8_t area[kStackScan + 1024];
  for (size_t i = 0; i < sizeof area; ++i) area[i] = 0;
}

std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t begin = text.find(from) + from.size();
  return text.substr(begin, text.find(to, begin) - begin);
}

class Wiping : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VESK_PLAIN_BUILD) {
      GTEST_SKIP() << "sanitizers keep frames and blocks of their own";
    }
    keys_ = &Keys();
    char out[4096];
    const int written = Crypt_ExportSecretKey(out, sizeof out, "", &keys_->ownerSecret);
    ASSERT_GT(written, 0);
    unprotected_.assign(out, static_cast<size_t>(written));
    KeyRecord record{};
    const int exported = Engines()[CRYPT_ENGINE_SOFTWARE].export_secret(record, keys_->ownerSecret);
    // Sixteen bytes from the middle of d, as the key record holds them.
    std::memcpy(secretBytes_, record.d + sizeof record.d - 40, sizeof secretBytes_);
    // This frame lies where the test's calls will run: it must not leave d behind itself.
    explicit_bzero(&record, sizeof record);
    explicit_bzero(out, sizeof out);
    ASSERT_EQ(exported, 0);
  }

  const TestKeys* keys_ = nullptr;
  std::string unprotected_;  // a secret key file without passphrase
  uint8_t secretBytes_[16] = {};
  TempFolder folder_;
};

TEST_F(Wiping, ThePublicOperationLeavesNoPaddedBlockOnTheStack) {
  const uint8_t marker[16] = {0xA5, 0x17, 0x3C, 0xE2, 0x59, 0x81, 0x6D, 0xF0,
                              0x2B, 0x94, 0xC7, 0x0E, 0x73, 0xB8, 0x4A, 0xD6};
  char hex[1024];
  ClearStackBelow();
  ASSERT_GT(Crypt_Encrypt(reinterpret_cast<const char*>(marker), sizeof marker, hex, sizeof hex, &keys_->ownerPublic),
            0);
  EXPECT_FALSE(StackBelowHolds(marker, sizeof marker));
}

// A "public" key text may carry an unprotected secret key packet; the record it is read into
// holds the secret numbers then.
TEST_F(Wiping, PublicOpenAndImportLeaveNoSecretNumbersOnTheStack) {
  std::string retyped = unprotected_;
  retyped.replace(retyped.find("NM"), 2, "NS");  // the header's type field
  const std::string block = Between(unprotected_, "BEGIN\r\n", "\r\nEND\r\n");
  CryptKeyHandle key{};

  ClearStackBelow();
  ASSERT_EQ(Crypt_OpenPublicKey(CRYPT_ENGINE_SOFTWARE, retyped.c_str(), -1, 0, &key, nullptr), CRYPT_OK);
  EXPECT_FALSE(StackBelowHolds(secretBytes_, sizeof secretBytes_)) << "open";
  Crypt_CloseKey(&key);

  ClearStackBelow();
  ASSERT_EQ(Crypt_OpenPublicKey2(CRYPT_ENGINE_SOFTWARE, block.c_str(), -1, &key), CRYPT_OK);
  EXPECT_FALSE(StackBelowHolds(secretBytes_, sizeof secretBytes_)) << "open bare block";
  Crypt_CloseKey(&key);

  // The token row reads the key before it answers that it has no module.
  ClearStackBelow();
  ASSERT_EQ(Crypt_ImportPublicKey(CRYPT_ENGINE_ETOKEN, retyped.c_str(), -1, 0, nullptr), CRYPT_ERR_ENGINE_NOT_READY);
  EXPECT_FALSE(StackBelowHolds(secretBytes_, sizeof secretBytes_)) << "import";
}

// A public key file may hold a secret key file's envelope too; replacing or appending to it
// reads it into buffers that must be wiped before they go back.
TEST_F(Wiping, KeyFileBuffersAreWipedBeforeTheyAreReleased) {
  const std::string path = folder_.Path("pubkeys.key");
  WriteBytes(path, unprotected_ + "\r\n");
  const std::string armor = Between(unprotected_, "BEGIN\r\n", "\r\nEND\r\n");
  const std::string marker = armor.substr(0, 48);
  const auto watching = [&](auto&& call) {
    heapMarkerSeen = false;
    heapMarkerLength = marker.size();
    heapMarker = reinterpret_cast<const uint8_t*>(marker.data());
    const int result = call();
    heapMarker = nullptr;
    return result;
  };
  EXPECT_GT(watching([&] { return Crypt_ExportPublicKeyToFile(path.c_str(), &keys_->issuerPublic, nullptr); }), 0);
  EXPECT_FALSE(heapMarkerSeen) << "export to a file";
  CryptKeyHandle key{};
  EXPECT_EQ(watching([&] { return Crypt_OpenSecretKeyFromFile(CRYPT_ENGINE_SOFTWARE, path.c_str(), nullptr, &key); }),
            CRYPT_OK);
  EXPECT_FALSE(heapMarkerSeen) << "open from a file";
  Crypt_CloseKey(&key);
}

}  // namespace
}  // namespace vesk::test
