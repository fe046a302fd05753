// Lists the keys of a key file: serial, size, creation time, owner, and the certifier of a public
// key or the protection of a secret one.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>

#include "libvesk/include/vesk.h"
#include "tools/vesk/commands/command.h"
#include "tools/vesk/envelope_scan.h"
#include "tools/common/vesk_error_texts.h"
#include "tools/vesk/file_bytes.h"
#include "tools/vesk/key_options.h"
#include "tools/vesk/secret_key_summary.h"
#include "tools/vesk/tool_error.h"
#include "tools/vesk/user_text.h"

namespace vesktool {
namespace {

constexpr char kPublicKeyType[] = "NS";
constexpr char kSecretKeyType[] = "NM";

// Formats in UTC, so a key shows the same time whatever time zone the machine is in. The result is
// 19 characters, the width RunList gives the column: 0 becomes "1970-01-01 00:00:00".
std::string UtcTime(uint32_t seconds) {
  const time_t time = seconds;
  tm parts{};
  gmtime_r(&time, &parts);
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// Pads to `width` characters of UTF-8 (names may be Cyrillic), then two spaces.
std::string Column(std::string text, size_t width) {
  size_t characters = 0;
  // Continuation bytes have 10 as their top two bits and are not counted. A name of two Cyrillic
  // letters is four bytes but adds 2, so with a width of 4 it gets two spaces of padding before
  // the separator. Longer text is not cut; it pushes the rest of its line to the right.
  for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (characters < width) text.append(width - characters, ' ');
  return text + "  ";
}

// "-", or the certifier named in the envelope's header, with the outcome of checking the
// certification when a certifier key was given.
std::string CertificationText(const EnvelopeHeader& header, std::string_view slice, const KeyHandle* certifier,
                              bool& failed) {
  if (header.signature_length == 0) return "-";
  const std::string named = std::to_string(header.serial2) + " (" + FromLibraryText(header.name2) + ")";
  if (!certifier) return named;
  KeyHandle checked;
  const int result =
      Crypt_OpenPublicKey(kEngine, slice.data(), static_cast<int>(slice.size()), 0, checked.get(), certifier->get());
  if (result < 0) {
    checked.Forget();
    failed = true;
    return named + ", NOT VALID: " + halcyra::tools::DescribeFailure("", result);
  }
  return named + ", valid";
}

// One row of a public key: it is opened by the library, its certification checked on request.
void ListPublicKey(std::string_view data, const EnvelopeHeader& header, const KeyHandle* certifier, bool& failed) {
  const std::string_view slice = data.substr(header.offset, header.length);
  KeyHandle key;
  const int result = Crypt_OpenPublicKey(kEngine, slice.data(), static_cast<int>(slice.size()), 0, key.get(), nullptr);
  if (result < 0) {
    key.Forget();
    failed = true;
    std::cout << Column(std::to_string(header.serial1), 8)
              << "unreadable: " << halcyra::tools::DescribeFailure("", result) << '\n';
    return;
  }
  const std::string name(key->name, strnlen(key->name, sizeof key->name));
  std::cout << Column(std::to_string(key->serial), 8) << Column(std::to_string(Crypt_GetKeyBits(key.get())), 4)
            << Column(UtcTime(key->created), 19) << Column(FromLibraryText(name), 20)
            << CertificationText(header, slice, certifier, failed) << '\n';
}

// One row of a secret key: what its file shows without the passphrase.
void ListSecretKey(std::string_view data, const EnvelopeHeader& header, bool& failed) {
  const auto summary = SummariseSecretKey(data.substr(header.text_offset, header.text_length));
  if (!summary) {
    failed = true;
    std::cout << Column(std::to_string(header.serial1), 8) << "unreadable: not a secret key packet\n";
    return;
  }
  std::cout << Column(std::to_string(summary->serial), 8) << Column(std::to_string(summary->bits), 4)
            << Column(UtcTime(summary->created), 19) << Column(FromLibraryText(header.name1), 20)
            << (summary->protected_by_passphrase ? "secret, passphrase" : "secret, unprotected") << '\n';
}

bool IsKey(const EnvelopeHeader& header) { return header.type == kPublicKeyType || header.type == kSecretKeyType; }

std::string LastColumnTitle(const EnvelopeScan& scan) {
  bool any_public = false, any_secret = false;
  for (const auto& header : scan.envelopes) {
    any_public = any_public || header.type == kPublicKeyType;
    any_secret = any_secret || header.type == kSecretKeyType;
  }
  if (any_public && any_secret) return "CERTIFIED BY / PROTECTION";
  return any_secret ? "PROTECTION" : "CERTIFIED BY";
}

int RunList(const ParsedArgs& args) {
  const std::string& path = args.operands().front();
  const std::string data = ReadFileBytes(path);
  KeyHandle certifier;
  const bool check_certifications = OpenCertifierKey(args, certifier);
  const EnvelopeScan scan = ScanEnvelopes(data);

  bool failed = false;
  size_t listed = 0;
  std::cout << Column("SERIAL", 8) << Column("BITS", 4) << Column("CREATED (UTC)", 19) << Column("NAME", 20)
            << LastColumnTitle(scan) << '\n';
  for (const EnvelopeHeader& header : scan.envelopes) {
    if (!IsKey(header)) continue;  // a signed document in the same file
    ++listed;
    if (header.type == kSecretKeyType) {
      ListSecretKey(data, header, failed);
    } else {
      ListPublicKey(data, header, check_certifications ? &certifier : nullptr, failed);
    }
  }
  if (listed == 0 && !scan.trailing_garbage) {
    Warn("'" + path + "' holds no keys");
    failed = true;
  }
  if (scan.trailing_garbage) {
    Warn("'" + path + "': no key envelope at byte " + std::to_string(scan.stopped_at) + "; the rest is not listed");
    failed = true;
  }
  return failed ? kExitFailure : 0;
}

}  // namespace

Command ListCommand() {
  return {{.name = "list",
           .operands = "FILE",
           .summary = "list the keys of a public or secret key file",
           .description = "Lists every key of the key file FILE: serial, modulus size, creation time and owner, then\n"
                          "for a public key the key that certified it, for a secret key whether a passphrase protects\n"
                          "it (no passphrase is asked for). With --certifier-keys each certification is checked\n"
                          "against that key. The exit status is 1 when a key or a certification does not check out.",
           .options = {{"certifier-keys", "FILE", "check certifications against a key of this public key file"},
                       {"certifier-serial", "N", "serial of that key (default: the file's first key)"}},
           .min_operands = 1,
           .max_operands = 1},
          RunList};
}

}  // namespace vesktool
