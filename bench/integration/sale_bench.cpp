// One sale against the gateway emulator on loopback: the driver module created by its ProgID
// through the automation runtime, as a host does, calling AuthorizeService (check and payment,
// each a signed exchange on a new connection, then the receipt); beside it a reference client
// that sends the same messages with libcurl, signs them and checks the replies with OpenSSL
// (same key, same trust store built once, one connection per exchange) and fills a receipt.
// Ends with the ratios, the emulator's share and where the reference's time goes.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/text/ansi_text.h"
#include "driver/gateway_driver/simple_crypt.h"
#include "libvesk/include/vesk.h"
#include "libvesk/src/core/signature_record.h"
#include "libvesk/src/crypto/rsa_keys.h"
#include "libvesk/src/format/envelope.h"
#include "libvesk/src/format/packet_reader.h"
#include "libvesk/src/format/packet_writer.h"
#include "libvesk/src/format/radix64.h"
#include "platform/automation/activation.h"
#include "platform/automation/late_call.h"
#include "platform/automation/hresult.h"
#include "tools/eqhost/equipment_manager.h"
#include "tools/eqhost/json_variant.h"
#include "tools/eqhost/script.h"
#include "tools/eqhost/settings_store.h"
#include "tools/sale_world/sale_world.h"

namespace {

namespace fs = std::filesystem;
using automation::Variant;
using eqhost::Json;
using Clock = std::chrono::steady_clock;

// BIN_FOLDER comes from the build. The folder has to hold the driver module loaded below as well
// as the programs SaleWorld starts.
const std::string kBin = BIN_FOLDER;
constexpr const char* kPassphrase = "ключ точки";
// Used both for the key the world is built with and for the reference's signatures, so the two
// clients sign as the same point.
constexpr uint32_t kPointSerial = 1001;
constexpr int kKeyBits = 1024;  // what the demo makes
constexpr const char* kPhone = "+7(916)123-45-67";

struct PkeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

// Returns the whole file as bytes. A file that cannot be opened gives an empty string, the same as
// an empty file.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An OpenSSL key from the numbers of a libvesk software-engine key (big-endian, right-aligned).
Pkey ToOpenSsl(const vesk::RsaPrivateKey* secret, const vesk::RsaPublicKey* open) {
  OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
  std::vector<BIGNUM*> numbers;  // live until the parameters are made
  // BN_bin2bn reads big-endian, so leading zero bytes do not change the value. The whole
  // fixed-size array can be passed whatever the key's length.
  auto push = [&](const char* name, const uint8_t* bytes, size_t size) {
    numbers.push_back(BN_bin2bn(bytes, static_cast<int>(size), nullptr));
    OSSL_PARAM_BLD_push_BN(build, name, numbers.back());
  };
  if (secret != nullptr) {
    push("n", secret->modulus, sizeof secret->modulus);
    push("e", secret->publicExponent, sizeof secret->publicExponent);
    push("d", secret->exponent, sizeof secret->exponent);
    // OpenSSL takes factor1 and factor2 as p and q, with exponent1 belonging to p, exponent2 to q,
    // and the coefficient being the inverse of q modulo p. Swapping the primes alone would break
    // the set.
    push("rsa-factor1", secret->prime[0], sizeof secret->prime[0]);
    push("rsa-factor2", secret->prime[1], sizeof secret->prime[1]);
    push("rsa-exponent1", secret->primeExponent[0], sizeof secret->primeExponent[0]);
    push("rsa-exponent2", secret->primeExponent[1], sizeof secret->primeExponent[1]);
    push("rsa-coefficient1", secret->coefficient, sizeof secret->coefficient);
  } else {
    push("n", open->modulus, sizeof open->modulus);
    push("e", open->exponent, sizeof open->exponent);
  }
  OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build);
  EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
  EVP_PKEY* key = nullptr;
  // The selection has to agree with what was pushed: a key pair when `secret` is given, otherwise
  // only the modulus and public exponent.
  const bool made = context != nullptr && EVP_PKEY_fromdata_init(context) == 1 &&
                    EVP_PKEY_fromdata(context, &key, secret ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params) == 1;
  // Everything is released before the result is checked, so the throw leaks nothing.
  EVP_PKEY_CTX_free(context);
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(build);
  // The numbers may be private key parts, so their memory is wiped as it is freed.
  for (BIGNUM* number : numbers) BN_clear_free(number);
  if (!made) throw std::runtime_error("OpenSSL refused the key");
  return Pkey(key);
}

using Fields = std::vector<std::pair<std::string, std::string>>;

// Returns the first match. An absent field and one with an empty value both give an empty string.
std::string FieldValue(const Fields& fields, const std::string& name) {
  for (const auto& [key, value] : fields) {
    if (key == name) return value;
  }
  return {};
}

// Seconds of CPU a process has used so far.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The second field is the program name in parentheses and may itself contain spaces or
  // parentheses. Reading therefore starts after the last ')' and the space that follows it, at
  // field 3.
  std::istringstream after(text.substr(text.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // `i` is the field's number in the stat line: 3 is the state, 14 the user time and 15 the system
  // time.
  for (int i = 3; i <= 15 && after >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  // The kernel counts in clock ticks: at 100 ticks per second, 250 ticks are 2.5 seconds. One tick
  // is also the finest step this can show, so short spans need many iterations.
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Time spent in each part of the reference client's sale.
struct Phases {
  // Seconds, summed over all sales of a run. BM_Sale_Reference turns them into milliseconds per
  // sale.
  double sign = 0, exchange = 0, verify = 0, receipt = 0;
};

// Adds the lifetime of its scope to a running total. Because the destructor does the adding, steps
// that leave early through a return or an exception are counted as well. The total has to outlive
// the object.
class Stopwatch {
 public:
  explicit Stopwatch(double& total) : total_(total) {}
  ~Stopwatch() { total_ += std::chrono::duration<double>(Clock::now() - start_).count(); }

 private:
  double& total_;
  Clock::time_point start_ = Clock::now();
};

// Everything a sale needs, made once: keys, the emulator, the registered driver switched on,
// and the reference client's keys, trust store and message templates.
class World {
 public:
  World()
      : world_({.programs = kBin,
                .prefix = "sale-bench",
                .point = {.keySerial = kPointSerial,
                          .keyUserId = "POINT 512",
                          .keyBits = kKeyBits,
                          .passphrase = kPassphrase},
                .emulatorOptions = {"--key-bits", std::to_string(kKeyBits)}}) {
    // Has to come first: the data folder, the emulator's ready() values and the driver's
    // registration are used below.
    world_.Build(kBin + "/st_halcyrav41.so");
    // The point's key as vesk made it, opened by the library for the reference's copy.
    CryptKeyHandle secret{}, open{};
    // The library gets the passphrase as ANSI bytes, the same bytes StartDriver scrambles for the
    // driver's settings.
    const halcyra::AnsiText passphrase = halcyra::ToAnsi(kPassphrase);
    const std::string secret_file = (world_.DataFolder() / "secret.key").string();
    if (Crypt_Initialize() < 0 ||
        Crypt_OpenSecretKeyFromFile(CRYPT_ENGINE_SOFTWARE, secret_file.c_str(), passphrase.c_str(), &secret) < 0) {
      throw std::runtime_error("cannot open the point's secret key");
    }
    // The cast relies on the key having been opened with the software engine. ToOpenSsl copies the
    // numbers out, so the handle can be closed right after.
    point_key_ = ToOpenSsl(static_cast<const vesk::RsaPrivateKey*>(secret.key), nullptr);
    // Copied before the handle is closed. Sign writes this name into the envelope.
    point_name_ = secret.name;
    Crypt_CloseKey(&secret);

    const std::string gateway_file = world_.ready()["gateway_public_key"];
    // Needed twice: to pick the key from the file here and as OpenKeySerial in the driver's
    // settings.
    gateway_serial_ = world_.ready()["gateway_key_serial"].get<uint32_t>();
    if (Crypt_OpenPublicKeyFromFile(CRYPT_ENGINE_SOFTWARE, gateway_file.c_str(), gateway_serial_, &open, nullptr) < 0) {
      throw std::runtime_error("cannot open the gateway's key");
    }
    gateway_key_ = ToOpenSsl(nullptr, static_cast<const vesk::RsaPublicKey*>(open.key));
    Crypt_CloseKey(&open);

    // The order matters: StartReference makes a sale through the driver, which has to be switched
    // on by then.
    StartDriver();
    StartReference();
  }

  ~World() {
    // The driver and its session go while the emulator is still there, since the members, `world_`
    // among them, are destroyed only after this body.
    driver_ = nullptr;
    session_.reset();
    X509_STORE_free(store_);
  }

  // One AuthorizeService call; false with the text when it fails.
  bool DriverSale(std::string& problem) {
    // Receives the call's output through the by-reference argument. On failure it is dumped as
    // JSON to become the problem text.
    Variant out;
    const Variant result =
        automation::CallMethod(*driver_, authorize_, {sale_in_, Variant::ByRef(out), Variant(int32_t{0})});
    if (result.ToBool()) return true;
    problem = eqhost::VariantToJson(out).dump();
    return false;
  }

  // The same sale by the reference client.
  bool ReferenceSale(Phases& phases, std::string& problem) {
    // Works on copies, so each sale starts from the same recorded fields and only the session and
    // date differ.
    Fields check = check_template_;
    Set(check, "SESSION", NewSession());
    Set(check, "DATE", Now());
    Fields reply;
    if (!Exchange(check_url_, check, reply, phases, problem)) return false;
    Fields payment = payment_template_;
    // The payment carries the session from the reply to the check, not a new one, which ties the
    // two exchanges into one sale.
    Set(payment, "SESSION", FieldValue(reply, "SESSION"));
    Set(payment, "DATE", Now());
    if (!Exchange(payment_url_, payment, reply, phases, problem)) return false;
    Stopwatch watch(phases.receipt);
    receipt_ = Receipt(payment, reply);
    // The fixed labels make the text non-empty even when fields are missing, so a sale that gets
    // this far counts as done.
    return !receipt_.empty();
  }

  double EmulatorCpuSeconds() { return ProcessCpuSeconds(world_.emulator().pid()); }

 private:
  // Overwrites every field of that name in place, which keeps the recorded order. A name not in
  // the list is not added.
  static void Set(Fields& fields, const std::string& name, const std::string& value) {
    for (auto& [key, old] : fields) {
      if (key == name) old = value;
    }
  }

  void StartDriver() {
    driver_ = automation::CreateObjectByName("oktalEq.Halcyrav41");
    auto manager = automation::CreateObject<eqhost::EquipmentManager>(config_, events_, input_,
                                                                      eqhost::EquipmentManager::DialogMode::Script);
    session_ = std::make_unique<eqhost::ScriptSession>(driver_, manager,
                                                       eqhost::SettingsStore(config_.SettingsFolder()), events_, 0);
    const std::string scrambled = halcyra::Scramble(halcyra::ToAnsi(kPassphrase).bytes(), true);
    // A two-dimensional table as JSON: the first row holds the column names, the second the values
    // in the same order. The passphrase goes in scrambled.
    const Json settings = {
        {"2d",
         {{"AccessPointCode", "SubDealerCode", "OperatorCode", "SecretKeyPassphrase", "OpenKeySerial"},
          {"512", "15", "9", scrambled, gateway_serial_}}}};
    // The calls run in this order, and the first one that does not answer "ok" ends the setup with
    // its full reply in the message. An empty optional means the call takes no input.
    for (const auto& [name, in] :
         std::vector<std::pair<std::string, std::optional<Json>>>{{"Init", std::nullopt},
                                                                  {"Open", Json("kassa-1")},
                                                                  {"SetSettings", Json::array({settings})},
                                                                  {"Enable", std::nullopt}}) {
      const Json line = session_->Call(name, in);
      if (!line["ok"].get<bool>()) throw std::runtime_error(name + " failed: " + line.dump());
    }
    // The name is resolved once and each sale calls by number, so the lookup is not part of the
    // timing.
    authorize_ = automation::ResolveName(*driver_, "AuthorizeService");
    // Gives ["101", 0, 100, 102, {"2d": [["PHONE"], ["+7(916)123-45-67"]]}]. It is converted once
    // and the same value goes into each call.
    sale_in_ = eqhost::JsonToVariant(
        Json::parse(std::string(R"(["101", 0, 100, 102, {"2d": [["PHONE"], [")") + kPhone + "\"]]}]"));
  }

  // The reference sends what the driver sent: its first sale's check and payment, as the
  // emulator logged them, give the fields, their order and the addresses.
  void StartReference() {
    std::string problem;
    // This sale is what puts the check and the payment into the emulator's log, so nothing below
    // can work if it fails.
    if (!DriverSale(problem)) throw std::runtime_error("the driver's first sale failed: " + problem);
    std::vector<Json> requests;
    std::istringstream log(ReadFile(world_.RequestLog()));
    for (std::string line; std::getline(log, line);) {
      const Json record = Json::parse(line);
      // Other records are skipped. A record without "host" counts as having an empty one and so
      // does not match.
      if (record.contains("fields") && record.value("host", "") == "gateway") requests.push_back(record);
    }
    if (requests.size() < 2) throw std::runtime_error("the emulator logged no sale");
    auto take = [&](const Json& record, Fields& fields, std::string& url) {
      // Fields is a list of pairs and not a map, so the order in which the driver sent them
      // survives. The order matters because the signed text is built from it.
      for (const auto& pair : record["fields"]) fields.emplace_back(pair[0], pair[1]);
      url = world_.ready()["gateway_origin"].get<std::string>() + record["path"].get<std::string>();
    };
    // The last two gateway records are the sale just made, the check before the payment. Taking
    // them from the end leaves out anything logged earlier.
    take(requests[requests.size() - 2], check_template_, check_url_);
    take(requests.back(), payment_template_, payment_url_);

    // The trust store as the driver builds it: the system bundle and the extra bundle, once.
    store_ = X509_STORE_new();
    const char* extra = std::getenv("HALCYRA_CA_BUNDLE");
    // The result is not checked here, so a system without this file goes on. The extra bundle has
    // to load, because it vouches for the emulator.
    X509_STORE_load_file(store_, "/etc/ssl/certs/ca-certificates.crt");
    if (extra == nullptr || X509_STORE_load_file(store_, extra) != 1) {
      throw std::runtime_error("cannot read the emulator's certificate");
    }
  }

  std::string NewSession() {
    char text[16];
    // The precision pads with zeros to ten digits: 54321 becomes "0000054321". The largest value,
    // 2147483646, has ten digits too, so the length is constant and fits the buffer.
    std::snprintf(text, sizeof text, "%.10u", static_cast<unsigned>(random_() % 2147483647u));
    return text;
  }

  static std::string Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    // Day first, with a 24-hour local time, for example "15.12.2026 12:00:01".
    std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local);
    return text;
  }

  // A signed document of the text: the digest and RSA by OpenSSL, the packet and envelope
  // layout the gateway reads.
  std::string Sign(const std::string& text) const {
    vesk::SignatureRecord record{};
    record.version = 3;
    record.signatureClass = vesk::kClassDocument;
    record.signerSerial = kPointSerial;
    record.created = static_cast<uint32_t>(std::time(nullptr));
    // The trailer is the class byte, then the serial and the time, each as four big-endian bytes.
    // Serial 1001 is 0x3E9 and becomes 00 00 03 E9. The digest covers these bytes, so they have to
    // match the record's own fields.
    record.trailer[0] = static_cast<uint8_t>(record.signatureClass);
    for (int i = 0; i < 4; ++i) {
      record.trailer[1 + i] = static_cast<uint8_t>(record.signerSerial >> (24 - 8 * i));
      record.trailer[5 + i] = static_cast<uint8_t>(record.created >> (24 - 8 * i));
    }
    record.trailerLength = vesk::kLibraryTrailerLength;
    record.publicKeyAlgorithm = vesk::kAlgorithmRsa;
    record.hashAlgorithm = vesk::kHashMd5;
    unsigned char digest[EVP_MAX_MD_SIZE];
    // Runs after the trailer and its length are filled in, because Digest reads both.
    Digest(text, record, digest);
    // The first two digest bytes travel in the clear and let a reader reject a mismatch before any
    // RSA work. Verify does so.
    std::memcpy(record.quickCheck, digest, 2);

    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(point_key_.get(), nullptr);
    size_t size = sizeof record.value;
    // EVP_PKEY_sign takes the finished 16-byte MD5 digest, not the text. Naming the digest type
    // makes the padding include its identifier. `size` goes in as the room available and comes out
    // as the signature's length, 128 bytes for a 1024-bit key.
    const bool signed_ok = EVP_PKEY_sign_init(context) == 1 &&
                           EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) == 1 &&
                           EVP_PKEY_CTX_set_signature_md(context, EVP_md5()) == 1 &&
                           EVP_PKEY_sign(context, record.value, &size, digest, 16) == 1;
    EVP_PKEY_CTX_free(context);
    if (!signed_ok) throw std::runtime_error("EVP_PKEY_sign failed");
    // OpenSSL writes at the start of the array, while the record holds numbers right-aligned. The
    // bytes move to the end first and the front is zeroed afterwards; memmove is needed because
    // the two ranges may overlap.
    std::memmove(record.value + sizeof record.value - size, record.value, size);
    std::memset(record.value, 0, sizeof record.value - size);
    record.bits = static_cast<uint16_t>(EVP_PKEY_get_bits(point_key_.get()));

    uint8_t packets[vesk::kPacketWorkingSpace];
    // From here the layers build up: the binary packet, its text armor, and the envelope holding
    // the message with that armor.
    const size_t length = vesk::WriteSignaturePackets(packets, sizeof packets, record);
    std::vector<char> block(4096);
    const int armored = vesk::Armor(packets, length, block.data(), block.size());
    vesk::EnvelopeRecord envelope;
    envelope.version = 1;
    std::memcpy(envelope.type, vesk::kTypeSignedMessage, sizeof envelope.type);
    vesk::SetEnvelopeName(envelope.name1, point_name_.c_str());
    envelope.serial1 = kPointSerial;
    // The envelope only points at the text and the armored block, so both have to stay unchanged
    // until WriteEnvelope has produced the document.
    envelope.text = text.data();
    envelope.textLength = envelope.plainLength = static_cast<int>(text.size());
    envelope.signature = block.data();
    envelope.signatureLength = armored;
    // Room for the text plus 8192 bytes for the headers and the armor, which itself is limited to
    // 4096.
    std::vector<char> document(text.size() + 8192);
    const int written = vesk::WriteEnvelope(document.data(), document.size(), &envelope);
    // Covers both steps: a zero or negative result from Armor or WriteEnvelope ends the sale with
    // an exception.
    if (armored <= 0 || written <= 0) throw std::runtime_error("cannot frame the signed document");
    return std::string(document.data(), static_cast<size_t>(written));
  }

  // MD5 over the text followed by the trailer, so the class, serial and time are signed along with
  // the message. Sign and Verify share it, which keeps the two sides in step.
  static void Digest(const std::string& text, const vesk::SignatureRecord& record, unsigned char* digest) {
    unsigned int size = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_md5(), nullptr);
    EVP_DigestUpdate(context, text.data(), text.size());
    EVP_DigestUpdate(context, record.trailer, record.trailerLength);
    EVP_DigestFinal_ex(context, digest, &size);
    EVP_MD_CTX_free(context);
  }

  // The signed text of a reply whose signature the gateway's key confirms; empty otherwise.
  std::string Verify(const std::string& reply) const {
    vesk::EnvelopeRecord envelope;
    // Only a signed message is accepted. Each failure in this method returns an empty string,
    // which Exchange reports as one and the same problem.
    if (vesk::ReadEnvelope(reply.data(), reply.size(), &envelope) <= 0 ||
        std::strcmp(envelope.type, vesk::kTypeSignedMessage) != 0) {
      return {};
    }
    vesk::SignatureRecord record{};
    std::vector<uint8_t> packets(4096);
    const int decoded = vesk::Unarmor(envelope.signature, static_cast<size_t>(envelope.signatureLength), packets.data(),
                                      packets.size());
    if (decoded <= 0) return {};
    vesk::PacketReadTargets targets;
    // ReadPackets stores the signature it finds into `record` through this pointer.
    targets.signature = &record;
    vesk::ReadPackets(packets.data(), static_cast<size_t>(decoded), targets);
    const std::string text(envelope.text, static_cast<size_t>(envelope.textLength));
    unsigned char digest[EVP_MAX_MD_SIZE];
    Digest(text, record, digest);
    // A cheap test on two bytes that spares the RSA operation when the text or trailer has
    // changed. A match proves little by itself, so the full check follows.
    if (std::memcmp(digest, record.quickCheck, 2) != 0) return {};
    // The modulus size in bytes, 128 for a 1024-bit key. The record's value is right-aligned, so
    // the signature is its last `size` bytes.
    const size_t size = static_cast<size_t>(EVP_PKEY_get_size(gateway_key_.get()));
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(gateway_key_.get(), nullptr);
    const bool good = EVP_PKEY_verify_init(context) == 1 &&
                      EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) == 1 &&
                      EVP_PKEY_CTX_set_signature_md(context, EVP_md5()) == 1 &&
                      EVP_PKEY_verify(context, record.value + sizeof record.value - size, size, digest, 16) == 1;
    EVP_PKEY_CTX_free(context);
    return good ? text : std::string();
  }

  static size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
  }

  static CURLcode OnSslContext(CURL*, void* ssl_context, void* store) {
    // The "set1" form takes a reference of its own, so World keeps ownership and the store built
    // once serves each new connection. The plain "set" form would hand the store over to the
    // context.
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_context), static_cast<X509_STORE*>(store));
    return CURLE_OK;
  }

  // One signed exchange on a new connection; the reply's signed fields.
  bool Exchange(const std::string& url, const Fields& fields, Fields& reply_fields, Phases& phases,
                std::string& problem) {
    std::string body;
    {
      // This phase covers building the text, signing it and form-encoding the document.
      Stopwatch watch(phases.sign);
      std::string text;
      for (const auto& [name, value] : fields) text += name + "=" + value + "\r\n";
      const std::string document = Sign(halcyra::ToAnsi(text).bytes());
      char* escaped = curl_easy_escape(nullptr, document.data(), static_cast<int>(document.size()));
      // Form encoding writes a space as '+'.
      body = "inputmessage=";
      // The escaped text holds only plain characters and %XX groups, so a zero byte marks its end.
      // "a%20b" becomes "a+b": `c += 2` and the loop's own step skip the group's three characters.
      // A literal plus arrives as %2B and stays distinct.
      for (const char* c = escaped; *c != '\0'; ++c) {
        if (c[0] == '%' && c[1] == '2' && c[2] == '0') {
          body += '+';
          c += 2;
        } else {
          body += *c;
        }
      }
      curl_free(escaped);
      body += "\r\n";
    }
    std::string reply;
    {
      Stopwatch watch(phases.exchange);
      // Connections are cached per handle, so a new handle means a new TCP connection and TLS
      // handshake.
      CURL* curl = curl_easy_init();
      curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
      headers = curl_slist_append(headers, "Accept:");
      headers = curl_slist_append(headers, "Expect:");
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
      curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
      curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 60000L);
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
      // With both defaults cleared, libcurl reads no bundle for the exchange. Trust comes only
      // from the store OnSslContext installs.
      curl_easy_setopt(curl, CURLOPT_CAINFO, static_cast<char*>(nullptr));
      curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<char*>(nullptr));
      curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
      // 2 makes libcurl require that the certificate was issued for the host in the address.
      curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
      curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, OnSslContext);
      curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, store_);
      const CURLcode rc = curl_easy_perform(curl);
      long status = 0;
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
      curl_slist_free_all(headers);
      curl_easy_cleanup(curl);
      // Both a failed transfer and any status but 200 end the exchange. The status was read before
      // the handle was released, and stays 0 when no response arrived.
      if (rc != CURLE_OK || status != 200) {
        problem = std::string(curl_easy_strerror(rc)) + ", HTTP " + std::to_string(status);
        return false;
      }
    }
    // Runs until the method returns, so parsing the fields counts as verification too.
    Stopwatch watch(phases.verify);
    const std::string text = Verify(reply);
    // Stops here before a field of an unconfirmed reply is used.
    if (text.empty()) {
      problem = "the reply's signature did not check";
      return false;
    }
    reply_fields.clear();
    std::istringstream lines(halcyra::FromAnsiBytes(text));
    for (std::string line; std::getline(lines, line);) {
      // getline splits at the line feed and leaves the carriage return. Left in place, "ERROR=0\r"
      // would not compare equal to "0" below.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line == "BEGIN" || line == "END") continue;
      // Splits at the first '=', so "A=b=c" gives the value "b=c". A line without one becomes a
      // name with an empty value.
      const size_t equals = line.find('=');
      reply_fields.emplace_back(line.substr(0, equals), equals == std::string::npos ? "" : line.substr(equals + 1));
    }
    // A reply with no ERROR field counts as refused, since its value reads as empty.
    if (FieldValue(reply_fields, "ERROR") != "0") {
      problem = "the gateway refused: " + text;
      return false;
    }
    return true;
  }

  // The amounts come from the payment that was sent; the transaction number, date and session come
  // from the gateway's reply.
  static std::string Receipt(const Fields& payment, const Fields& reply) {
    std::string text = "Номер транзакции: " + FieldValue(reply, "TRANSID") + "\r\n";
    text += "Дата: " + FieldValue(reply, "DATE") + "\r\n";
    text += "Сумма к зачислению: " + FieldValue(payment, "AMOUNT") + " Руб.\r\n";
    text += "Принято от плательщика: " + FieldValue(payment, "AMOUNT_ALL") + " Руб.\r\n";
    text += "Номер сессии: " + FieldValue(reply, "SESSION") + "\r\n";
    return text;
  }

  // Declared first because `config_` below is initialised from its root folder. Members are
  // destroyed in reverse order, so the emulator's world also goes last.
  sale_world::SaleWorld world_;
  uint32_t gateway_serial_ = 0;
  Pkey point_key_, gateway_key_;
  std::string point_name_;

  eqhost::HostConfig config_{(world_.root() / "home").string(), "ru"};
  // These streams are handed to the equipment manager, so they are declared before the driver and
  // the session and outlive them.
  std::ostringstream events_;
  std::istringstream input_;
  automation::DispatchPtr driver_;
  std::unique_ptr<eqhost::ScriptSession> session_;
  automation::DISPID authorize_ = 0;
  Variant sale_in_;

  Fields check_template_, payment_template_;
  std::string check_url_, payment_url_;
  X509_STORE* store_ = nullptr;
  std::mt19937 random_{std::random_device{}()};
  std::string receipt_;
};

// Set in main before the benchmarks run and deleted after them. Both share this one world.
World* world = nullptr;

void AddEmulatorShare(benchmark::State& state, double emulator_before) {
  // kAvgIterations divides the total by the number of sales: 0.05 seconds over 10 sales shows as 5
  // ms. The emulator is a separate process, so its CPU time is not in the benchmark's own.
  state.counters["emulator_ms"] =
      benchmark::Counter((world->EmulatorCpuSeconds() - emulator_before) * 1e3, benchmark::Counter::kAvgIterations);
}

void BM_Sale_Ours(benchmark::State& state) {
  const double emulator_before = world->EmulatorCpuSeconds();
  std::string problem;
  for (auto _ : state) {
    if (!world->DriverSale(problem)) {
      state.SkipWithError(problem.c_str());
      // After SkipWithError the function has to leave the loop, and returning here also leaves the
      // counters out of the failed run.
      return;
    }
  }
  AddEmulatorShare(state, emulator_before);
}

void BM_Sale_Reference(benchmark::State& state) {
  const double emulator_before = world->EmulatorCpuSeconds();
  // Local to the call, because the library may run this function several times with different
  // iteration counts and each run needs totals from zero.
  Phases phases;
  std::string problem;
  for (auto _ : state) {
    if (!world->ReferenceSale(phases, problem)) {
      state.SkipWithError(problem.c_str());
      return;
    }
  }
  AddEmulatorShare(state, emulator_before);
  const auto per_sale = [&](double seconds) {
    return benchmark::Counter(seconds * 1e3, benchmark::Counter::kAvgIterations);
  };
  state.counters["sign_ms"] = per_sale(phases.sign);
  state.counters["exchange_ms"] = per_sale(phases.exchange);
  state.counters["verify_ms"] = per_sale(phases.verify);
  state.counters["receipt_ms"] = per_sale(phases.receipt);
}

// "Ours" and "Reference" are the words main gives the reporter to pair the two. Wall time is used
// because a sale waits on another process.
BENCHMARK(BM_Sale_Ours)->Name("Sale/Ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sale_Reference)->Name("Sale/Reference")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  // Keys, the emulator, the driver and its first sale are all done here, before anything is timed.
  world = new World();
  bench::RatioReporter reporter("Ours", "Reference", "one sale against the emulator on loopback", true);
  bench::RunInterleaved(argc, argv, reporter);
  // Deleted explicitly so that the destructors run, which a plain pointer would not bring about at
  // exit.
  delete world;
  return 0;
}
