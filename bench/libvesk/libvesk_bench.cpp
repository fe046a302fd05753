// The library as the driver uses it: Crypt_Sign and Crypt_Verify of a gateway-sized message,
// beside OpenSSL signing and verifying the same bytes with the same key (PKCS#1 v1.5, SHA-256).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "bench/ratio_reporter.h"
#include "libvesk/include/vesk.h"
#include "tests/libvesk/test_keys.h"

namespace vesk::test {
namespace {

// About what a payment request holds: point codes, date, session, amounts, provider fields.
const std::string kMessage = [] {
  std::string text =
      "SD=1234\r\nAP=5678\r\nOP=9\r\nDATE=15.12.2026 10:20:30\r\nSESSION=2026121510203012345\r\n"
      "NUMBER=9161234567\r\nACCOUNT=\r\nAMOUNT=150.00\r\nAMOUNT_ALL=152.25\r\nCOMMENT=";
  text.resize(300, 'x');
  return text;
}();

struct KeyPair {
  EvpKey openssl{nullptr, EVP_PKEY_free};
  CryptKeyHandle secret{};
  CryptKeyHandle pub{};
};

const KeyPair& KeysOfSize(unsigned bits) {
  static std::map<unsigned, KeyPair> keys;
  auto [it, inserted] = keys.try_emplace(bits);
  if (inserted) {
    KeyPair& pair = it->second;
    pair.openssl = GenerateOpenSslKey(bits);
    const KeyRecord record = RecordFromOpenSsl(pair.openssl.get(), 0);
    OpenOnEngine0(record, CRYPT_KEY_SECRET, 1, "bench", pair.secret);
    OpenOnEngine0(record, CRYPT_KEY_PUBLIC, 1, "bench", pair.pub);
  }
  return it->second;
}

std::string VeskSign(const KeyPair& keys) {
  std::string document(4096, '\0');
  const int written = Crypt_Sign(kMessage.data(), static_cast<int>(kMessage.size()), document.data(),
                                 static_cast<int>(document.size()), &keys.secret);
  document.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return document;
}

std::string OpenSslSign(const KeyPair& keys) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  size_t length = 0;
  EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, keys.openssl.get());
  EVP_DigestSign(context.get(), nullptr, &length,
                 reinterpret_cast<const unsigned char*>(kMessage.data()), kMessage.size());
  std::string signature(length, '\0');
  EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                 reinterpret_cast<const unsigned char*>(kMessage.data()), kMessage.size());
  signature.resize(length);
  return signature;
}

void SignVesk(benchmark::State& state, unsigned bits) {
  const KeyPair& keys = KeysOfSize(bits);
  for (auto _ : state) {
    if (VeskSign(keys).empty()) state.SkipWithError("Crypt_Sign failed");
  }
}

void SignOpenSsl(benchmark::State& state, unsigned bits) {
  const KeyPair& keys = KeysOfSize(bits);
  for (auto _ : state) benchmark::DoNotOptimize(OpenSslSign(keys));
}

void VerifyVesk(benchmark::State& state, unsigned bits) {
  const KeyPair& keys = KeysOfSize(bits);
  const std::string document = VeskSign(keys);
  for (auto _ : state) {
    if (Crypt_Verify(document.data(), static_cast<int>(document.size()), nullptr, nullptr, &keys.pub) != 0) {
      state.SkipWithError("Crypt_Verify failed");
    }
  }
}

void VerifyOpenSsl(benchmark::State& state, unsigned bits) {
  const KeyPair& keys = KeysOfSize(bits);
  const std::string signature = OpenSslSign(keys);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  for (auto _ : state) {
    EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, keys.openssl.get());
    if (EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                         signature.size(), reinterpret_cast<const unsigned char*>(kMessage.data()),
                         kMessage.size()) != 1) {
      state.SkipWithError("OpenSSL verify failed");
    }
  }
}

BENCHMARK_CAPTURE(SignVesk, 1024, 1024u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SignOpenSsl, 1024, 1024u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SignVesk, 2048, 2048u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SignOpenSsl, 2048, 2048u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VerifyVesk, 1024, 1024u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VerifyOpenSsl, 1024, 1024u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VerifyVesk, 2048, 2048u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VerifyOpenSsl, 2048, 2048u)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vesk::test

int main(int argc, char** argv) {
  Crypt_Initialize();
  Crypt_SetHashAlg(CRYPT_HASH_SHA256);
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter("Vesk", "OpenSsl", "libvesk / OpenSSL");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  Crypt_Done();
  return 0;
}
