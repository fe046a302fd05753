// Signs a file: a signed document by default, or the bare signature block, or the text with its
// signature inline.
#include "libvesk/include/vesk.h"
#include "tools/vesk/commands/command.h"
#include "tools/vesk/file_bytes.h"
#include "tools/vesk/growing_buffer.h"
#include "tools/vesk/inline_signature.h"
#include "tools/vesk/key_options.h"
#include "tools/vesk/tool_error.h"

namespace vesktool {
namespace {

// Turns --hash into the library's constant, with SHA-256 when the option is missing. RunSign calls
// it before reading the input or opening the key, so a mistyped name fails at once.
int HashSelector(const ParsedArgs& args) {
  const std::string hash = args.Value("hash").value_or("sha256");
  if (hash == "md5") return CRYPT_HASH_MD5;
  if (hash == "sha256") return CRYPT_HASH_SHA256;
  throw UsageError("--hash must be md5 or sha256, not '" + hash + "'");
}

std::string SignatureBlock(std::string_view text, const KeyHandle& key) {
  const int length = LengthForLibrary(text, "the input");
  return ProduceWithGrowingBuffer(
      4096, {0, CRYPT_ERR_ENCODE},
      [&](char* output, int size) { return Crypt_Sign2(text.data(), length, output, size, key.get()); }, "signing");
}

std::string SignedDocument(std::string_view text, const KeyHandle& key) {
  const int length = LengthForLibrary(text, "the input");
  return ProduceWithGrowingBuffer(
             text.size() + 4096, {0},
             [&](char* output, int size) { return Crypt_Sign(text.data(), length, output, size, key.get()); },
             "signing") +
         "\r\n";
}

std::string InlineSigned(std::string_view text, const KeyHandle& key) {
  // The same normalised string is signed and written. Signing `text` instead would give a
  // signature that does not match the words beside it.
  const std::string normal = NormaliseForInlineSignature(text);
  // A marker inside the text could not be told from the one that starts the signature. The search
  // runs on the normalised form because that is what ends up in the output.
  if (normal.find("BEGIN SIGNATURE") != std::string::npos) {
    throw ToolError("the text holds \"BEGIN SIGNATURE\" itself and cannot carry an inline signature");
  }
  return AppendInlineSignature(normal, SignatureBlock(normal, key));
}

int RunSign(const ParsedArgs& args) {
  RequireAtMostOne(args, {"detached", "inline"});
  const int hash = HashSelector(args);
  const std::string text = ReadFileBytes(args.operands().front());
  // A signed document with an empty text cannot be read back by anyone.
  if (text.empty() && !args.Has("detached")) throw ToolError("nothing to sign: the input is empty");
  // Opened only after the options and the input have been accepted, so no passphrase is asked for
  // when there is nothing to sign.
  KeyHandle key;
  OpenSecretKey(args, key);
  // The choice is kept in the library and not passed with each signature, so it has to be made
  // before any of the three signing paths below.
  Check(Crypt_SetHashAlg(hash), "choosing the hash");
  std::string output;
  if (args.Has("detached")) {
    output = SignatureBlock(text, key) + "\r\n";
  } else if (args.Has("inline")) {
    output = InlineSigned(text, key);
  } else {
    output = SignedDocument(text, key);
  }
  // Reached only when signing has succeeded; a failure before this leaves an existing --out file
  // as it was.
  WriteFileBytes(args.Value("out").value_or("-"), output);
  return 0;
}

}  // namespace

Command SignCommand() {
  return {{.name = "sign",
           .operands = "INPUT",
           .summary = "sign a file into a signed document (or a bare or inline signature)",
           .description = "Signs the bytes of INPUT ('-': standard input) with the secret key of --key and writes a\n"
                          "signed document holding them. --detached writes only the signature block (checked by\n"
                          "'vesk verify --signature'); --inline writes the text with white space normalised, followed\n"
                          "by the signature between BEGIN SIGNATURE and END SIGNATURE lines (checked by\n"
                          "'vesk verify --inline').",
           .options = Join({SecretKeyOptions(),
                            {{"hash", "md5|sha256", "digest to sign (default sha256)"},
                             {"detached", "", "write only the signature block"},
                             {"inline", "", "write the normalised text with its signature inline"},
                             {"out", "FILE", "where to write (default: standard output)"}}}),
           .min_operands = 1,
           .max_operands = 1},
          RunSign};
}

}  // namespace vesktool
