/*
 * Supplies the shared pieces of the key tests: key pairs made once per process, temporary folders,
 * whole-file reading and writing, and a sign-and-verify round trip. Setup problems throw, which
 * ends the test, while the round trip returns library codes for the caller to compare.
 */
#include "tests/libvesk_keys/key_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <stdlib.h>
#include <vector>

namespace vesk::test {

// The static is built on first use, and initialization has to come before key generation. If
// building throws, the next call tries again.
const TestKeys& Keys() {
  static const TestKeys keys = [] {
    TestKeys made;
    if (Crypt_Initialize() != CRYPT_OK ||
        Crypt_GenKey2(CRYPT_ENGINE_SOFTWARE, kOwnerSerial, "Sidorov", &made.ownerSecret, &made.ownerPublic, 512) !=
            CRYPT_OK ||
        Crypt_GenKey2(CRYPT_ENGINE_SOFTWARE, kIssuerSerial, "Issuer", &made.issuerSecret, &made.issuerPublic, 512) !=
            CRYPT_OK) {
      throw std::runtime_error("test keys");
    }
    return made;
  }();
  return keys;
}

#if defined(_WIN32)
// No mkdtemp on Windows: random names until one is new.
TempFolder::TempFolder() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto candidate = std::filesystem::temp_directory_path() / ("vesk-keys-" + std::to_string(random()));
    // Returns false when the folder already exists, so a taken name leads to another attempt.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("temporary folder");
}
#else
TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vesk-keys-XXXXXX").string();
  // mkdtemp replaces the X characters in the string itself.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}
#endif

TempFolder::~TempFolder() {
  // Taking the error code keeps the destructor from throwing.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened reads as empty.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Fixture(const std::string& name) { return ReadBytes(std::string(VESK_KEYS_TEST_DATA) + "/" + name); }

int SignAndVerify(const CryptKeyHandle& secretKey, const CryptKeyHandle& publicKey) {
  const std::string text = "SESSION=42\r\nAMOUNT=100.00\r\n";
  std::vector<char> document(4096);
  const int written = Crypt_Sign(text.data(), static_cast<int>(text.size()), document.data(),
                                 static_cast<int>(document.size()), &secretKey);
  // A result of 0 means no document, so it becomes an error.
  if (written <= 0) return written == 0 ? CRYPT_ERR_MEMORY : written;
  return Crypt_Verify(document.data(), written, nullptr, nullptr, &publicKey);
}

}  // namespace vesk::test
