/*
 * Writes keys to their destinations for the exporting and generating commands, and labels keys for
 * their messages. Secret keys go to files only, behind an overwrite check and owner-only
 * permissions; a public key may also go to standard output.
 */
#include "tools/vesk/commands/key_file_output.h"

#include <cstring>

#include "libvesk/include/vesk.h"
#include "tools/vesk/file_bytes.h"
#include "tools/vesk/growing_buffer.h"
#include "tools/vesk/tool_error.h"
#include "tools/vesk/user_text.h"

namespace vesktool {

void RefuseToReplaceSecretKey(const ParsedArgs& args, const std::string& path) {
  if (FileExists(path) && !args.Has("force")) {
    throw UsageError("'" + path + "' exists; say --force to replace the secret key in it");
  }
}

void WriteSecretKeyFile(const ParsedArgs& args, const std::string& path, const SecretText& passphrase,
                        const KeyHandle& secret_key) {
  // Repeats the check the commands make early, as a file may have appeared while the user was
  // answering prompts.
  RefuseToReplaceSecretKey(args, path);
  // A file that is rewritten keeps its mode: tighten it before the key goes in.
  if (FileExists(path)) RestrictToOwner(path);
  // It needs a name to live until the export is done; an unnamed temporary would end before the
  // file is created.
  OwnerOnlyFiles private_files;
  Check(Crypt_ExportSecretKeyToFile(path.c_str(), passphrase.c_str(), secret_key.get()),
        "writing secret key file '" + path + "'");
}

void WritePublicKey(const std::string& path, const KeyHandle& public_key, const KeyHandle* certifier) {
  const CryptKeyHandle* certifying = certifier ? certifier->get() : nullptr;
  if (path != "-") {
    Check(Crypt_ExportPublicKeyToFile(path.c_str(), public_key.get(), certifying),
          "writing the public key into '" + path + "'");
    return;
  }
  const std::string envelope = ProduceWithGrowingBuffer(
      2048, {0},
      [&](char* output, int size) { return Crypt_ExportPublicKey(output, size, public_key.get(), certifying); },
      "exporting the public key");
  WriteFileBytes("-", envelope + "\r\n");
}

std::string KeyLabel(const CryptKeyHandle& key) {
  // strnlen stops at the array's end, so a name that fills it without a terminating null is not
  // read past.
  const std::string name(key.name, strnlen(key.name, sizeof key.name));
  return std::to_string(key.serial) + " (" + FromLibraryText(name) + ")";
}

}  // namespace vesktool
