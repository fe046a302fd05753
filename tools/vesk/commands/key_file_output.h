#pragma once
// Writing keys into key files, shared by the commands that make or copy keys.
#include <string>

#include "tools/vesk/arguments.h"
#include "tools/vesk/library_session.h"
#include "tools/vesk/secret_text.h"

namespace vesktool {

// Throws a UsageError when `path` exists and --force was not given: losing a secret key cannot
// be undone. Called before the work that makes the key, so nothing is wasted.
void RefuseToReplaceSecretKey(const ParsedArgs& args, const std::string& path);

// Writes the secret key into `path`, readable by its owner only; an existing file is
// replaced only with --force.
void WriteSecretKeyFile(const ParsedArgs& args, const std::string& path, const SecretText& passphrase,
                        const KeyHandle& secret_key);

// Puts the public key into the public key file `path` (replacing a key of the same serial,
// else appending), certified by `certifier` when it is given. "-" writes it to stdout.
void WritePublicKey(const std::string& path, const KeyHandle& public_key, const KeyHandle* certifier);

// "200 (Point)"
std::string KeyLabel(const CryptKeyHandle& key);

}  // namespace vesktool
