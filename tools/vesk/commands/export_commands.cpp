// Re-exporting keys: a secret key under a new passphrase, a public key into another public key
// file, certified on request.
#include "libvesk/include/vesk.h"
#include "tools/vesk/commands/command.h"
#include "tools/vesk/commands/key_file_output.h"
#include "tools/vesk/key_options.h"

namespace vesktool {
namespace {

// The existing file is checked for before the key is opened, so a refusal comes before the user
// has typed a passphrase. WriteSecretKeyFile checks again when it writes.
int RunExportSecret(const ParsedArgs& args) {
  const std::string out = args.Required("out");
  RefuseToReplaceSecretKey(args, out);
  KeyHandle secret_key;
  OpenSecretKey(args, secret_key);
  SecretText passphrase;
  // The new passphrase is read after the old key has opened, so a key that cannot be opened stops
  // the command before a new passphrase is asked for.
  ReadNewPassphrase(args, passphrase);
  WriteSecretKeyFile(args, out, passphrase, secret_key);
  Report("secret key " + KeyLabel(*secret_key) + " written to '" + out + "'");
  return 0;
}

int RunExportPublic(const ParsedArgs& args) {
  const std::string to = args.Required("to");
  KeyHandle public_key;
  OpenPublicKey(args, public_key);
  KeyHandle certifier;
  const bool certified = OpenCertifyingKey(args, certifier);
  // The certifier is passed as a pointer so that null can mean "do not certify"; an unopened
  // handle is not passed on.
  WritePublicKey(to, public_key, certified ? &certifier : nullptr);
  // Report writes to stderr, so with --to - the key alone reaches stdout. KeyLabel reads the
  // certifier only when one was opened.
  Report("public key " + KeyLabel(*public_key) + " written to '" + to + "'" +
         (certified ? ", certified by " + KeyLabel(*certifier) : ""));
  return 0;
}

}  // namespace

Command ExportSecretCommand() {
  return {{.name = "export-secret",
           .summary = "write a secret key into a new secret key file under a new passphrase",
           .description = "Opens the secret key file --key with its passphrase and writes the key into --out,\n"
                          "protected by a new passphrase (or --unprotected), readable by its owner only.",
           .options = Join({SecretKeyOptions(),
                            {{"out", "FILE", "secret key file to write"}, {"force", "", "replace an existing file"}},
                            NewPassphraseOptions()})},
          RunExportSecret};
}

Command ExportPublicCommand() {
  return {
      {.name = "export-public",
       .summary = "copy a public key into a public key file, optionally certifying it",
       .description = "Opens a public key of --public-keys and writes it into the public key file --to, replacing\n"
                      "a key of the same serial there, else appending it. With --certify-with the key is certified\n"
                      "by that secret key, as an issuer does for the keys it accepts. --to may be the source file.",
       .options = Join({PublicKeyOptions("serial of the key to export (default: the file's first key)"),
                        {{"to", "FILE", "public key file to write into ('-': standard output)"}},
                        CertifyWithOptions()})},
      RunExportPublic};
}

}  // namespace vesktool
