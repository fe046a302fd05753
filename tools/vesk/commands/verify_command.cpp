// Verifies a signed document, a text with a bare signature block, or a text with its signature
// inline. The signer's public key comes from a public key file.
#include "libvesk/include/vesk.h"
#include "tools/vesk/commands/command.h"
#include "tools/vesk/commands/key_file_output.h"
#include "tools/vesk/envelope_scan.h"
#include "tools/vesk/file_bytes.h"
#include "tools/vesk/key_options.h"
#include "tools/vesk/tool_error.h"

namespace vesktool {
namespace {

// Without --out the text is dropped and only the verdict is shown. Both callers get here after
// Check has accepted the signature, so text with a bad signature is not written out.
void WriteVerifiedText(const ParsedArgs& args, std::string_view text) {
  if (auto out = args.Value("out")) WriteFileBytes(*out, text);
}

int VerifyDocument(const ParsedArgs& args, const std::string& document) {
  // Without --serial the key is the one the document's header names.
  const auto header = ReadEnvelopeHeader(document, 0);
  // The header is read before anything has been verified, so its serial serves only to pick a key
  // from the user's file; the signature check below is what decides. If no header can be read, 0
  // is passed in its place.
  KeyHandle key;
  OpenPublicKey(args, key, header ? header->serial1 : 0);
  const char* text = nullptr;
  int text_length = 0;
  // The library returns the signed text as a pointer and a length instead of filling a buffer. The
  // view made from them is used up before `document` and `key` go away.
  Check(Crypt_Verify(document.data(), LengthForLibrary(document, "the document"), &text, &text_length, key.get()),
        "verifying with key " + KeyLabel(*key));
  Report("good signature by key " + KeyLabel(*key));
  WriteVerifiedText(args, std::string_view(text, static_cast<size_t>(text_length)));
  return 0;
}

int VerifyBlock(const ParsedArgs& args, const std::string& text) {
  // The option is present whenever this runs, because RunVerify calls this function only with
  // --signature. A bare block holds no text to hand back, which is why RunVerify refuses --out
  // beside it.
  const std::string block = ReadFileBytes(*args.Value("signature"));
  KeyHandle key;
  OpenPublicKey(args, key);
  Check(Crypt_Verify3(text.data(), LengthForLibrary(text, "the text"), block.data(),
                      LengthForLibrary(block, "the signature"), key.get()),
        "verifying with key " + KeyLabel(*key));
  Report("good signature by key " + KeyLabel(*key));
  return 0;
}

// With --serial the key is known: the library also hands back the normalised text.
int VerifyInlineWithKey(const ParsedArgs& args, const std::string& text) {
  KeyHandle key;
  OpenPublicKey(args, key);
  const char* signed_text = nullptr;
  int signed_length = 0;
  Check(Crypt_Verify_Detached(text.data(), LengthForLibrary(text, "the text"), &signed_text, &signed_length, key.get()),
        "verifying with key " + KeyLabel(*key));
  Report("good signature by key " + KeyLabel(*key));
  WriteVerifiedText(args, std::string_view(signed_text, static_cast<size_t>(signed_length)));
  return 0;
}

// Travels through the library as an untyped pointer: VerifyInlineByLookup fills the inputs,
// OpenSigner reads them and leaves its result. That result starts at 0, so a signature that fails
// before any key is asked for is not blamed on the lookup.
struct SignerLookup {
  const std::string* public_keys = nullptr;
  const KeyHandle* certifier = nullptr;
  int result = 0;  // of opening the signer's key
};

// Called by the library with the serial the signature names.
int OpenSigner(uint32_t serial, CryptKeyHandle* handle, void* value1, void* /*value2*/) {
  // The pointer is the `&lookup` given to Crypt_Verify2, so the cast must name the same type as
  // the object passed there.
  auto* lookup = static_cast<SignerLookup*>(value1);
  // With no certifier the key is opened without checking who certified it. With one, a key lacking
  // a valid certification fails here and the signature is not accepted.
  lookup->result = Crypt_OpenPublicKeyFromFile(kEngine, lookup->public_keys->c_str(), serial, handle,
                                               lookup->certifier ? lookup->certifier->get() : nullptr);
  return lookup->result;
}

// Without --serial the library asks for the key of the serial the signature names.
int VerifyInlineByLookup(const ParsedArgs& args, const std::string& text) {
  if (args.Has("out")) throw UsageError("--out with --inline needs --serial");
  const std::string public_keys = args.Required("public-keys");
  KeyHandle certifier;
  const bool certified = OpenCertifierKey(args, certifier);
  SignerLookup lookup{&public_keys, certified ? &certifier : nullptr};
  uint32_t signer = 0;
  const int result =
      Crypt_Verify2(text.data(), LengthForLibrary(text, "the text"), OpenSigner, &lookup, nullptr, &signer);
  if (lookup.result < 0) {
    Check(lookup.result, "opening the signer's key " + std::to_string(signer) + " of '" + public_keys + "'");
  }
  Check(result, signer == 0 ? std::string("verifying") : "verifying with key " + std::to_string(signer));
  Report("good signature by key " + std::to_string(signer));
  return 0;
}

int RunVerify(const ParsedArgs& args) {
  RequireAtMostOne(args, {"inline", "signature"});
  if (args.Has("signature") && args.Has("out")) throw UsageError("--out has nothing to write with --signature");
  const std::string input = ReadFileBytes(args.operands().front());
  if (args.Has("signature")) return VerifyBlock(args, input);
  if (args.Has("inline"))
    return args.Has("serial") ? VerifyInlineWithKey(args, input) : VerifyInlineByLookup(args, input);
  return VerifyDocument(args, input);
}

}  // namespace

Command VerifyCommand() {
  return {{.name = "verify",
           .operands = "INPUT",
           .summary = "verify a signed document, a signature block or an inline signature",
           .description = "Verifies INPUT ('-': standard input) with a public key of --public-keys and says whose\n"
                          "signature it is; the exit status is 0 only for a good signature. INPUT is a signed\n"
                          "document, unless --signature names a signature block made by 'vesk sign --detached' over\n"
                          "INPUT's bytes, or --inline says INPUT carries its signature between BEGIN SIGNATURE and\n"
                          "END SIGNATURE lines (then the signer's key is looked up by the serial the signature names,\n"
                          "unless --serial is given). With --certifier-keys the signer's key must be certified.",
           .options = Join({PublicKeyOptions("serial of the signer's key (default: the one the input names)"),
                            {{"signature", "FILE", "signature block over INPUT's bytes"},
                             {"inline", "", "INPUT carries its signature inline"},
                             {"out", "FILE", "write the signed text there when the signature is good"}}}),
           .min_operands = 1,
           .max_operands = 1},
          RunVerify};
}

}  // namespace vesktool
