// Encrypting short messages for the holder of a public key: one RSA block as hex text, or any
// length under a session key as radix-64 text (--long).
#include "libvesk/include/vesk.h"
#include "tools/vesk/commands/command.h"
#include "tools/vesk/file_bytes.h"
#include "tools/vesk/growing_buffer.h"
#include "tools/vesk/key_options.h"
#include "tools/vesk/tool_error.h"

namespace vesktool {
namespace {

// The result is a view into the caller's text, which must outlive it. Text that is all white space
// gives an empty view.
std::string_view TrimWhiteSpace(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The two forms hand different error codes to the growing buffer, matching the library function
// each calls; they are not interchangeable.
std::string Encrypt(std::string_view text, bool long_form, const KeyHandle& key) {
  const int length = LengthForLibrary(text, "the input");
  if (long_form) {
    // Radix-64 needs 4 characters for 3 bytes, so doubling leaves room for the added parts: 3000
    // bytes need about 4000 characters and start with a buffer of 7024.
    return ProduceWithGrowingBuffer(
        text.size() * 2 + 1024, {CRYPT_ERR_MEMORY},
        [&](char* output, int size) { return Crypt_EncryptLong(text.data(), length, output, size, key.get()); },
        "encrypting");
  }
  return ProduceWithGrowingBuffer(
      1024, {CRYPT_ERR_ARGS},
      [&](char* output, int size) { return Crypt_Encrypt(text.data(), length, output, size, key.get()); },
      "encrypting");
}

// front() relies on the command's min_operands of 1, which ParseArguments has enforced before this
// runs.
int RunEncrypt(const ParsedArgs& args) {
  const std::string text = ReadFileBytes(args.operands().front());
  KeyHandle key;
  OpenPublicKey(args, key);
  std::string encrypted;
  try {
    encrypted = Encrypt(text, args.Has("long"), key);
  } catch (const LibraryError& error) {
    // Only the one-block form can be helped by --long, so other errors, and a length error under
    // --long, are rethrown unchanged. With a 1024-bit key the block is 128 bytes and the message
    // at most 117, so 118 bytes end up with the hint.
    if (error.code() != CRYPT_ERR_LENGTH || args.Has("long")) throw;
    throw LibraryError(error.code(), "encrypting (too long for one block: use --long)");
  }
  // The added line feed ends the text output neatly; RunDecrypt trims it off again.
  WriteFileBytes(args.Value("out").value_or("-"), encrypted + "\n");
  return 0;
}

std::string Decrypt(std::string_view text, bool long_form, const KeyHandle& key) {
  const int length = LengthForLibrary(text, "the input");
  if (long_form) {
    return ProduceWithGrowingBuffer(
        text.size() + 64, {CRYPT_ERR_MEMORY},
        [&](char* output, int size) { return Crypt_DecryptLong(text.data(), length, output, size, key.get()); },
        "decrypting");
  }
  // One RSA block holds at most 256 bytes, so the output never has to grow.
  return ProduceWithGrowingBuffer(
      1024, {}, [&](char* output, int size) { return Crypt_Decrypt(text.data(), length, output, size, key.get()); },
      "decrypting");
}

int RunDecrypt(const ParsedArgs& args) {
  const std::string input = ReadFileBytes(args.operands().front());
  KeyHandle key;
  OpenSecretKey(args, key);
  // Trimming drops the line feed RunEncrypt appends, and line ends picked up when the text was
  // copied. It is applied to the coded input only.
  std::string plain = Decrypt(TrimWhiteSpace(input), args.Has("long"), key);
  // Nothing is appended to the plain text, so a message comes back with its own bytes and no extra
  // line end.
  WriteFileBytes(args.Value("out").value_or("-"), plain);
  WipeString(plain);
  return 0;
}

}  // namespace

Command EncryptCommand() {
  return {
      {.name = "encrypt",
       .operands = "INPUT",
       .summary = "encrypt a message for the holder of a public key",
       .description = "Encrypts INPUT ('-': standard input) with a public key of --public-keys. Without --long the\n"
                      "message must fit one RSA block (up to the key's size in bytes less 11) and is written as\n"
                      "hexadecimal text; with --long it may be of any length and is written as radix-64 text.",
       .options = Join({PublicKeyOptions("serial of the recipient's key (default: the file's first key)"),
                        {{"long", "", "any length, radix-64 output"},
                         {"out", "FILE", "where to write (default: standard output)"}}}),
       .min_operands = 1,
       .max_operands = 1},
      RunEncrypt};
}

// "long" must remain a flag here as well: with a value name it would swallow the INPUT operand
// that follows it.
Command DecryptCommand() {
  return {{.name = "decrypt",
           .operands = "INPUT",
           .summary = "decrypt a message with a secret key",
           .description = "Decrypts INPUT ('-': standard input), written by 'vesk encrypt' (with --long when it\n"
                          "was encrypted with --long), with the secret key of --key.",
           .options = Join({SecretKeyOptions(),
                            {{"long", "", "INPUT is the radix-64 form of 'vesk encrypt --long'"},
                             {"out", "FILE", "where to write (default: standard output)"}}}),
           .min_operands = 1,
           .max_operands = 1},
          RunDecrypt};
}

}  // namespace vesktool
