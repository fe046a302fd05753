/*
 * Declares the options that name keys and opens the keys they point to. Secret keys go through
 * OpenSecretKeyFile, which reads the passphrase for a given role first; public keys go through
 * OpenPublicKeyFile, optionally checked against a certifier key opened beforehand. Opened keys
 * land in the caller's KeyHandle, and failures leave as exceptions.
 */
#include "tools/vesk/key_options.h"

#include <cstdint>

#include "tools/vesk/tool_error.h"

namespace vesktool {

// The first field is the prefix of the option names, so one command can take --passphrase-fd and
// --certifier-passphrase-fd side by side. The last field asks for the passphrase twice at the
// terminal; only the new passphrase needs that, as a typing error there would lock the file.
const PassphraseRole kKeyPassphrase{"passphrase", "passphrase of the secret key", false};
const PassphraseRole kNewKeyPassphrase{"new-passphrase", "new passphrase of the secret key file", true};
const PassphraseRole kCertifierPassphrase{"certifier-passphrase", "passphrase of the certifying secret key", false};

std::vector<OptionSyntax> Join(std::initializer_list<std::vector<OptionSyntax>> lists) {
  std::vector<OptionSyntax> all;
  for (const auto& list : lists) all.insert(all.end(), list.begin(), list.end());
  return all;
}

std::vector<OptionSyntax> SecretKeyOptions() {
  return Join({{{"key", "FILE", "secret key file"}}, PassphraseOptions(kKeyPassphrase)});
}

std::vector<OptionSyntax> PublicKeyOptions(const std::string& serial_help) {
  return {
      {"public-keys", "FILE", "public key file"},
      {"serial", "N", serial_help},
      {"certifier-keys", "FILE", "demand that the key is certified by a key of this public key file"},
      {"certifier-serial", "N", "serial of that certifying key (default: the file's first key)"},
  };
}

std::vector<OptionSyntax> CertifyWithOptions() {
  return Join({{{"certify-with", "FILE", "certify the public key with this secret key file"}},
               PassphraseOptions(kCertifierPassphrase)});
}

std::vector<OptionSyntax> NewPassphraseOptions() {
  return Join(
      {{{"unprotected", "", "write the secret key without a passphrase"}}, PassphraseOptions(kNewKeyPassphrase)});
}

uint32_t SerialOption(const ParsedArgs& args, std::string_view option, uint32_t fallback) {
  const auto text = args.Value(option);
  // The fallback applies only when the option is absent; an explicit 0 is returned as 0.
  return text ? ParseNumber(*text, "--" + std::string(option), kMaxSerial) : fallback;
}

uint32_t ParseNewKeySerial(std::string_view text, std::string_view what) {
  const uint32_t serial = ParseNumber(text, what, kMaxSerial);
  // Differs from SerialOption, which lets 0 through because it selects the first key when opening.
  if (serial == 0) throw UsageError(std::string(what) + " must not be 0");
  return serial;
}

void OpenSecretKeyFile(const ParsedArgs& args, const std::string& path, const PassphraseRole& role, KeyHandle& key) {
  // Holds the passphrase only until this function returns.
  SecretText passphrase;
  ReadPassphrase(args, role, passphrase);
  // The library call is an argument, so it fills the handle before Adopt judges the result.
  key.Adopt(Crypt_OpenSecretKeyFromFile(kEngine, path.c_str(), passphrase.c_str(), key.get()),
            "opening secret key file '" + path + "'");
}

void OpenSecretKey(const ParsedArgs& args, KeyHandle& key) {
  OpenSecretKeyFile(args, args.Required("key"), kKeyPassphrase, key);
}

bool OpenCertifyingKey(const ParsedArgs& args, KeyHandle& key) {
  const auto path = args.Value("certify-with");
  // Without the option no passphrase is asked for and the handle stays untouched.
  if (!path) return false;
  OpenSecretKeyFile(args, *path, kCertifierPassphrase, key);
  return true;
}

bool OpenCertifierKey(const ParsedArgs& args, KeyHandle& certifier) {
  const auto path = args.Value("certifier-keys");
  if (!path) {
    // A serial without its file is refused rather than ignored, or the user would believe a
    // certification had been demanded.
    if (args.Has("certifier-serial")) throw UsageError("--certifier-serial needs --certifier-keys");
    return false;
  }
  // The certifier key is opened without a certifier of its own, so the check goes one level deep.
  OpenPublicKeyFile(*path, SerialOption(args, "certifier-serial", 0), nullptr, certifier);
  return true;
}

void OpenPublicKeyFile(const std::string& path, uint32_t serial, const KeyHandle* certifier, KeyHandle& key) {
  // Used for the error text only: serial 12 with a certifier reads "opening public key 12 of
  // 'FILE' with its certification".
  const std::string which = serial == 0 ? "the first public key" : "public key " + std::to_string(serial);
  key.Adopt(
      Crypt_OpenPublicKeyFromFile(kEngine, path.c_str(), serial, key.get(), certifier ? certifier->get() : nullptr),
      "opening " + which + " of '" + path + "'" + (certifier ? " with its certification" : ""));
}

void OpenPublicKey(const ParsedArgs& args, KeyHandle& key, uint32_t default_serial) {
  // Must stay open until the public key has been opened, since its handle is passed to the
  // library.
  KeyHandle certifier;
  const bool certified = OpenCertifierKey(args, certifier);
  OpenPublicKeyFile(args.Required("public-keys"), SerialOption(args, "serial", default_serial),
                    certified ? &certifier : nullptr, key);
}

void ReadNewPassphrase(const ParsedArgs& args, SecretText& cp1251) {
  if (args.Has("unprotected")) {
    // Checks --unprotected against each passphrase source in turn, since giving both is
    // contradictory.
    RequireAtMostOne(args, {"unprotected", kNewKeyPassphrase.option_prefix + "-fd"});
    RequireAtMostOne(args, {"unprotected", kNewKeyPassphrase.option_prefix + "-env"});
    cp1251.Clear();
    return;
  }
  ReadPassphrase(args, kNewKeyPassphrase, cp1251);
  // Reached when the source yields nothing, for example a bare Enter at the prompt; writing an
  // unprotected key takes the explicit option.
  if (cp1251.empty()) throw UsageError("an empty passphrase leaves the key unprotected: say --unprotected");
}

}  // namespace vesktool
