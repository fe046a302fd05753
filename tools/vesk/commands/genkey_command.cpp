// Makes a key pair and writes it straight into key files: the secret key protected by a
// passphrase, the public key into a public key file, certified on request.
#include <optional>

#include "libvesk/include/vesk.h"
#include "tools/vesk/commands/command.h"
#include "tools/vesk/commands/key_file_output.h"
#include "tools/vesk/key_options.h"
#include "tools/vesk/tool_error.h"
#include "tools/vesk/user_text.h"

namespace vesktool {
namespace {

// Goes through ParseNumber as text like a value from the user, so it must stay within the limit
// given there.
constexpr uint32_t kDefaultBits = 1024;

// Settles both handles from the single result of a generating call. Forget comes before Adopt
// because Adopt receives the failed result and may throw, after which nothing more here would run.
void AdoptPair(int result, KeyHandle& secret_key, KeyHandle& public_key, const std::string& doing) {
  if (result < 0) public_key.Forget();
  secret_key.Adopt(result, doing);
}

// Who the new pair is for: a key card, or a serial and name given directly.
struct KeyOwner {
  // When set, it decides the branch in Generate, and the serial and user ID below keep their
  // defaults and are not read.
  std::optional<std::string> card;
  uint32_t serial = 0;
  std::string user_id;  // CP1251
};

// Exactly one way of naming the owner is accepted: --card with --serial is refused, and so is
// --serial without --user-id. Mixing them would leave open which serial counts.
KeyOwner ReadOwner(const ParsedArgs& args) {
  if (auto card = args.Value("card")) {
    if (args.Has("serial") || args.Has("user-id")) throw UsageError("--card already names the serial and user ID");
    return {.card = card};
  }
  if (!args.Has("serial") || !args.Has("user-id")) throw UsageError("give --card, or --serial and --user-id");
  // Braced initialisers run from left to right, so a bad serial is reported before a bad user ID.
  return {.serial = ParseNewKeySerial(args.Required("serial"), "--serial"),
          .user_id = UserIdForLibrary(args.Required("user-id"))};
}

// Both branches end in AdoptPair, so the caller gets its handles settled in the same way whichever
// source named the owner.
void Generate(const KeyOwner& owner, int bits, KeyHandle& secret_key, KeyHandle& public_key) {
  if (owner.card) {
    const int result = Crypt_GenKeyFromFile(kEngine, owner.card->c_str(), secret_key.get(), public_key.get(), bits);
    AdoptPair(result, secret_key, public_key, "generating a key pair from key card '" + *owner.card + "'");
    return;
  }
  const int result =
      Crypt_GenKey2(kEngine, owner.serial, owner.user_id.c_str(), secret_key.get(), public_key.get(), bits);
  AdoptPair(result, secret_key, public_key, "generating a key pair");
}

int RunGenkey(const ParsedArgs& args) {
  const std::string secret_out = args.Required("secret-out");
  const std::string public_out = args.Required("public-out");
  const int bits =
      static_cast<int>(ParseNumber(args.Value("bits").value_or(std::to_string(kDefaultBits)), "--bits", 4096));
  const KeyOwner owner = ReadOwner(args);
  RefuseToReplaceSecretKey(args, secret_out);
  // Every question is asked before the slow part.
  SecretText passphrase;
  ReadNewPassphrase(args, passphrase);
  KeyHandle certifier;
  const bool certified = OpenCertifyingKey(args, certifier);

  KeyHandle secret_key;
  KeyHandle public_key;
  Generate(owner, bits, secret_key, public_key);
  WriteSecretKeyFile(args, secret_out, passphrase, secret_key);
  WritePublicKey(public_out, public_key, certified ? &certifier : nullptr);
  Report("key " + KeyLabel(*public_key) + ", " + std::to_string(Crypt_GetKeyBits(public_key.get())) +
         " bits: secret key in '" + secret_out + "', public key in '" + public_out + "'" +
         (certified ? ", certified by " + KeyLabel(*certifier) : ""));
  return 0;
}

}  // namespace

Command GenkeyCommand() {
  return {{.name = "genkey",
           .summary = "generate a key pair into a secret key file and a public key file",
           .description = "Generates an RSA key pair for the owner named by a key card (--card) or by --serial and\n"
                          "--user-id. The secret key goes into a new secret key file protected by a passphrase\n"
                          "(readable by its owner only); the public key is added to a public key file, replacing a\n"
                          "key of the same serial. With --certify-with the public key is certified by that secret key.",
           .options = Join({{{"card", "FILE", "key card naming the owner and the serial"},
                             {"serial", "N", "serial of the new key, 1 to 99999999 (without --card)"},
                             {"user-id", "NAME", "owner's name, at most 20 characters (without --card)"},
                             {"bits", "N", "modulus size in bits (default 1024)"},
                             {"secret-out", "FILE", "secret key file to write"},
                             {"public-out", "FILE", "public key file to add the key to ('-': standard output)"},
                             {"force", "", "replace an existing secret key file"}},
                            NewPassphraseOptions(),
                            CertifyWithOptions()})},
          RunGenkey};
}

}  // namespace vesktool
