// RSA private (CRT) and public operations, MD5, SHA-256 and key generation: the engine's own
// code and OpenSSL 3 on the same keys and data; IDEA-CFB beside libgcrypt's; then the time ratio
// of each pair.
#include <benchmark/benchmark.h>
#include <gcrypt.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "libvesk/src/crypto/idea_cfb.h"
#include "libvesk/src/crypto/md5.h"
#include "libvesk/src/crypto/mont_kernel.h"
#include "libvesk/src/crypto/pkcs1.h"
#include "libvesk/src/crypto/rsa_keygen.h"
#include "libvesk/src/crypto/sha256.h"
#include "bench/ratio_reporter.h"
#include "bench/vesk_kernel_choice.h"
#include "tests/vesk_crypto/openssl_rsa.h"

namespace vesk::test {
namespace {

// OpenSSL's keys, generated once per size and converted to the engine's layout; prepared as
// the engine holds them while a handle is open (OpenSSL keeps its Montgomery set-up in the key too).
struct BenchKey {
  EvpKey openssl;
  PreparedPrivateKey key;
  PreparedPublicKey publicKey;
};

// The reference stays valid for the rest of the run: std::map never moves its nodes and nothing is
// erased here.
const BenchKey& KeyOfSize(unsigned bits) {
  static std::map<unsigned, BenchKey> keys;
  // On a repeated size try_emplace finds the existing entry and `inserted` is false, so the slow
  // generation and preparation run once per size.
  auto [it, inserted] = keys.try_emplace(bits);
  if (inserted) {
    it->second.openssl = GenerateOpenSslKey(bits);
    // Each preparation works on the key already stored in the entry, so the assignment has to
    // precede it. The public key is derived from the same converted key, which keeps all three
    // forms one key pair.
    it->second.key.key = ToVeskKey(it->second.openssl.get());
    PreparePrivateKey(it->second.key);
    it->second.publicKey.key = PublicPart(it->second.key.key);
    PreparePublicKey(it->second.publicKey);
  }
  return it->second;
}

// A SHA-256 DigestInfo-sized block, as the engine signs.
const Bytes kEncodedDigest(51, 0x5A);

// Makes `kernel` the active one for a benchmark (none: leaves the chosen one); the one before
// comes back after.
class BenchKernel {
 public:
  // A refused kernel is recorded in ok_ instead of being thrown, so the benchmark can report the
  // case as skipped.
  explicit BenchKernel(std::optional<mp::MontKernel> kernel) {
    if (kernel) ok_ = mp::SetMontKernel(*kernel);
  }
  // Runs the same way whether a kernel was requested, refused or left alone; in the last case it
  // sets again the one that was active.
  ~BenchKernel() { mp::SetMontKernel(previous_); }
  // A copy would restore the kernel a second time, at the end of its own lifetime.
  BenchKernel(const BenchKernel&) = delete;
  BenchKernel& operator=(const BenchKernel&) = delete;
  bool ok() const { return ok_; }

 private:
  // Member initializers run before the constructor body, so this holds the kernel that was active
  // before SetMontKernel is called.
  mp::MontKernel previous_ = mp::ActiveMontKernel();
  bool ok_ = true;
};

// Looks up the key ahead of the loop, so generating it on first use is not timed. The kernel guard
// is a local that outlives the loop and gives the previous kernel back on return.
void RsaPrivateVesk(benchmark::State& state, unsigned bits, std::optional<mp::MontKernel> kernel = std::nullopt) {
  const BenchKey& k = KeyOfSize(bits);
  const BenchKernel active(kernel);
  // No return is needed: after an error reported before the loop, Google Benchmark runs zero
  // iterations of it.
  if (!active.ok()) state.SkipWithError("kernel not available");
  uint8_t out[kRsaMaxModulusBytes];
  size_t len = 0;
  for (auto _ : state) {
    if (Pkcs1SignBlock(k.key, kEncodedDigest.data(), kEncodedDigest.size(), out, &len) != ArithStatus::Ok) {
      state.SkipWithError("sign failed");
    }
    benchmark::DoNotOptimize(out);
  }
}

// Times the whole helper call, so whatever OpenSslSign sets up for each signature is part of the
// figure.
void RsaPrivateOpenSsl(benchmark::State& state, unsigned bits) {
  const BenchKey& k = KeyOfSize(bits);
  for (auto _ : state) benchmark::DoNotOptimize(OpenSslSign(k.openssl.get(), kEncodedDigest, RSA_PKCS1_PADDING));
}

// Recovers the signed block from a signature that OpenSSL made with the same key.
void RsaPublicVesk(benchmark::State& state, unsigned bits, std::optional<mp::MontKernel> kernel = std::nullopt) {
  const BenchKey& k = KeyOfSize(bits);
  const BenchKernel active(kernel);
  if (!active.ok()) state.SkipWithError("kernel not available");
  // Signed once outside the loop, so only the public operation is timed, and on the same kind of
  // input as the OpenSSL counterpart.
  const Bytes sig = OpenSslSign(k.openssl.get(), kEncodedDigest, RSA_PKCS1_PADDING);
  uint8_t out[kRsaMaxModulusBytes];
  size_t len = 0;
  for (auto _ : state) {
    if (Pkcs1VerifyRecover(k.publicKey, sig.data(), sig.size(), out, &len) != ArithStatus::Ok) {
      state.SkipWithError("verify failed");
    }
    benchmark::DoNotOptimize(out);
  }
}

void RsaPublicOpenSsl(benchmark::State& state, unsigned bits) {
  const BenchKey& k = KeyOfSize(bits);
  const Bytes sig = OpenSslSign(k.openssl.get(), kEncodedDigest, RSA_PKCS1_PADDING);
  for (auto _ : state) benchmark::DoNotOptimize(OpenSslVerifyRecover(k.openssl.get(), sig, RSA_PKCS1_PADDING));
}

constexpr size_t kHashInput = 64 * 1024;

// Hash must offer kDigestSize and a static Digest(data, size, out).
template <typename Hash>
void HashVesk(benchmark::State& state) {
  const Bytes data(kHashInput, 0xA5);
  uint8_t digest[Hash::kDigestSize];
  for (auto _ : state) {
    Hash::Digest(data.data(), data.size(), digest);
    benchmark::DoNotOptimize(digest);
  }
  // Both factors are widened before multiplying: 100000 iterations of 65536 bytes make 6553600000,
  // more than 32 bits hold.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kHashInput));
}

// The digest function is a template argument, which leaves a function of the single State
// parameter that BENCHMARK expects.
template <Bytes (*Digest)(const Bytes&)>
void HashOpenSsl(benchmark::State& state) {
  const Bytes data(kHashInput, 0xA5);
  for (auto _ : state) benchmark::DoNotOptimize(Digest(data));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kHashInput));
}

// One key object is reused, and each iteration generates into it again.
void KeygenVesk(benchmark::State& state, unsigned bits) {
  RsaPrivateKey key;
  for (auto _ : state) {
    if (!GenerateRsaKey(bits, key)) state.SkipWithError("key generation failed");
    benchmark::DoNotOptimize(key);
  }
}

void KeygenOpenSsl(benchmark::State& state, unsigned bits) {
  for (auto _ : state) benchmark::DoNotOptimize(GenerateOpenSslKey(bits));
}

// A key ring's secret numbers or a long message: the key schedule, then CFB over the data, as
// each message of the library does.
const uint8_t kIdeaKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Encrypts in place, so each iteration takes the previous one's ciphertext as input. The length
// stays the same, and so does the amount of work.
void IdeaCfbVesk(benchmark::State& state, size_t size) {
  Bytes data(size, 0x3C);
  for (auto _ : state) {
    // A new object for each iteration puts the key schedule inside the measured time.
    IdeaCfb cfb;
    cfb.Start(kIdeaKey);
    cfb.Encrypt(data.data(), data.size());
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void IdeaCfbGcrypt(benchmark::State& state, size_t size) {
  Bytes data(size, 0x3C);
  const uint8_t iv[8] = {};
  gcry_cipher_hd_t handle = nullptr;
  // libgcrypt can be built without IDEA. The early return then keeps the null handle away from the
  // calls below.
  if (gcry_cipher_open(&handle, GCRY_CIPHER_IDEA, GCRY_CIPHER_MODE_CFB, 0) != 0) {
    state.SkipWithError("no IDEA in libgcrypt");
    return;
  }
  for (auto _ : state) {
    // Key and IV are set again each time to match the fresh IdeaCfb of the other side. Without the
    // new IV, CFB would carry on from the feedback of the previous message.
    gcry_cipher_setkey(handle, kIdeaKey, sizeof(kIdeaKey));
    gcry_cipher_setiv(handle, iv, sizeof(iv));
    // A null input of length 0 tells libgcrypt to encrypt the output buffer in place.
    gcry_cipher_encrypt(handle, data.data(), data.size(), nullptr, 0);
    benchmark::DoNotOptimize(data.data());
  }
  gcry_cipher_close(handle);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// The registered name is function/case, so the two sides of a pair differ only in Vesk against
// Gcrypt or OpenSsl, the words main hands to the reporter. Keep the case names of a pair
// identical.
BENCHMARK_CAPTURE(IdeaCfbVesk, 64KiB, size_t(64 * 1024))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(IdeaCfbGcrypt, 64KiB, size_t(64 * 1024))->Unit(benchmark::kMicrosecond);
// At 300 bytes the key schedule weighs far more than at 64 KiB. The length is 37 blocks of 8 bytes
// plus 4, so a partial last block is covered too.
BENCHMARK_CAPTURE(IdeaCfbVesk, 300B, size_t(300))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(IdeaCfbGcrypt, 300B, size_t(300))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RsaPrivateVesk, 1024, 1024u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RsaPrivateOpenSsl, 1024, 1024u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RsaPrivateVesk, 2048, 2048u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RsaPrivateOpenSsl, 2048, 2048u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RsaPublicVesk, 1024, 1024u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RsaPublicOpenSsl, 1024, 1024u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RsaPublicVesk, 2048, 2048u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RsaPublicOpenSsl, 2048, 2048u)->Unit(benchmark::kMicrosecond);
// The compiled-C kernels in the same run as the chosen one, OpenSSL measured again beside each.
BENCHMARK_CAPTURE(RsaPrivateVesk, 1024_portable, 1024u, mp::MontKernel::Portable)->Unit(benchmark::kMicrosecond);
// The suffix changes nothing in what OpenSSL runs; it only repeats the case name of the kernel run
// above.
BENCHMARK_CAPTURE(RsaPrivateOpenSsl, 1024_portable, 1024u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RsaPrivateVesk, 2048_portable, 2048u, mp::MontKernel::Portable)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RsaPrivateOpenSsl, 2048_portable, 2048u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RsaPublicVesk, 2048_portable, 2048u, mp::MontKernel::Portable)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RsaPublicOpenSsl, 2048_portable, 2048u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RsaPrivateVesk, 1024_portable32, 1024u, mp::MontKernel::Portable32)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RsaPrivateOpenSsl, 1024_portable32, 1024u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RsaPrivateVesk, 2048_portable32, 2048u, mp::MontKernel::Portable32)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RsaPrivateOpenSsl, 2048_portable32, 2048u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RsaPublicVesk, 2048_portable32, 2048u, mp::MontKernel::Portable32)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RsaPublicOpenSsl, 2048_portable32, 2048u)->Unit(benchmark::kMicrosecond);
// Name replaces the template spelling, HashVesk<Md5>, with the same function/case pattern as the
// captured benchmarks.
BENCHMARK(HashVesk<Md5>)->Name("Md5Vesk/64KiB")->Unit(benchmark::kMicrosecond);
BENCHMARK(HashOpenSsl<Md5Digest>)->Name("Md5OpenSsl/64KiB")->Unit(benchmark::kMicrosecond);
BENCHMARK(HashVesk<Sha256>)->Name("Sha256Vesk/64KiB")->Unit(benchmark::kMicrosecond);
BENCHMARK(HashOpenSsl<Sha256Digest>)->Name("Sha256OpenSsl/64KiB")->Unit(benchmark::kMicrosecond);
// The search for primes takes a random number of tries, so a longer minimum time averages over
// more keys.
BENCHMARK_CAPTURE(KeygenVesk, 1024, 1024u)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(KeygenOpenSsl, 1024, 1024u)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace vesk::test

int main(int argc, char** argv) {
  // libgcrypt requires this call before its other functions; null asks for no minimum version.
  gcry_check_version(nullptr);
  // Secure memory has to be turned off before initialization is declared finished.
  gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
  gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  // Runs before the benchmarks see the arguments because it removes its own flag from argv. The
  // kernel set here is the one used by the cases that name none.
  if (!bench::ChooseVeskKernel(argc, argv)) return 2;
  bench::RatioReporter reporter("Vesk", std::vector<std::string>{"OpenSsl", "Gcrypt"}, "vesk / OpenSSL, libgcrypt");
  bench::RunInterleaved(argc, argv, reporter);
  return 0;
}
