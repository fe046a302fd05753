#pragma once
// The options by which commands name their keys, and opening those keys.
#include <string>
#include <vector>

#include "tools/vesk/arguments.h"
#include "tools/vesk/library_session.h"
#include "tools/vesk/passphrase_input.h"

namespace vesktool {

extern const PassphraseRole kKeyPassphrase;        // of the secret key a command opens
extern const PassphraseRole kNewKeyPassphrase;     // of a secret key file a command writes
extern const PassphraseRole kCertifierPassphrase;  // of the secret key that certifies

// --key FILE and the key's passphrase options.
std::vector<OptionSyntax> SecretKeyOptions();
// --public-keys FILE, --serial N, and the options that demand a certification.
std::vector<OptionSyntax> PublicKeyOptions(const std::string& serial_help);
// --certify-with FILE and its passphrase options.
std::vector<OptionSyntax> CertifyWithOptions();
// --unprotected and the new passphrase's options.
std::vector<OptionSyntax> NewPassphraseOptions();

// Appends option lists into one.
std::vector<OptionSyntax> Join(std::initializer_list<std::vector<OptionSyntax>> lists);

// Opens the secret key file `path`, asking for the passphrase of `role`.
void OpenSecretKeyFile(const ParsedArgs& args, const std::string& path, const PassphraseRole& role, KeyHandle& key);
// Opens the secret key of --key.
void OpenSecretKey(const ParsedArgs& args, KeyHandle& key);
// Opens the key of --certify-with when given; false when the option is absent.
bool OpenCertifyingKey(const ParsedArgs& args, KeyHandle& key);

// Opens the key of --certifier-keys and --certifier-serial, when given; false when not.
bool OpenCertifierKey(const ParsedArgs& args, KeyHandle& certifier);
// Opens the public key of `serial` (0: the first) from `path`; with a certifier its
// certification must verify.
void OpenPublicKeyFile(const std::string& path, uint32_t serial, const KeyHandle* certifier, KeyHandle& key);
// Opens the public key of --public-keys and --serial (`default_serial` when not given), certified
// when --certifier-keys is given.
void OpenPublicKey(const ParsedArgs& args, KeyHandle& key, uint32_t default_serial = 0);

// The passphrase for a secret key file the command writes: empty with --unprotected.
void ReadNewPassphrase(const ParsedArgs& args, SecretText& cp1251);

// Serials of new keys: 0 would mean "the first key" when opening, and more than eight digits do
// not fit the key files' fixed-width header lines.
inline constexpr uint32_t kMaxSerial = 99999999;
uint32_t ParseNewKeySerial(std::string_view text, std::string_view what);

uint32_t SerialOption(const ParsedArgs& args, std::string_view option, uint32_t fallback);

}  // namespace vesktool
