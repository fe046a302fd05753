#pragma once

#include "libvesk/include/vesk.h"

#include <string>

namespace vesk::test {

// Two 512-bit pairs made once per process on engine 0: an owner and an issuer who certifies.
struct TestKeys {
  CryptKeyHandle ownerSecret{};
  CryptKeyHandle ownerPublic{};
  CryptKeyHandle issuerSecret{};
  CryptKeyHandle issuerPublic{};
};
inline constexpr uint32_t kOwnerSerial = 1001;
inline constexpr uint32_t kIssuerSerial = 2002;

// Initialises the library on first use and keeps it initialised.
const TestKeys& Keys();

// A fresh folder, removed with everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
std::string Fixture(const std::string& name);

// Signs the text with the secret key and checks the document with the public one.
int SignAndVerify(const CryptKeyHandle& secretKey, const CryptKeyHandle& publicKey);

}  // namespace vesk::test
