// Lists the keys of a public key file: serial, size, creation time, certifier, owner.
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
#include "tools/vesk/tool_error.h"
#include "tools/vesk/user_text.h"

namespace vesktool {
namespace {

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
  const int result = Crypt_OpenPublicKey(kEngine, slice.data(), static_cast<int>(slice.size()), 0, checked.get(),
                                         certifier->get());
  if (result < 0) {
    checked.Forget();
    failed = true;
    return named + ", NOT VALID: " + halcyra::tools::DescribeFailure("", result);
  }
  return named + ", valid";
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
            << "CERTIFIED BY\n";
  for (const EnvelopeHeader& header : scan.envelopes) {
    if (header.type != "NS") continue;  // a secret key or signed document in the same file
    ++listed;
    const std::string_view slice = std::string_view(data).substr(header.offset, header.length);
    KeyHandle key;
    const int result = Crypt_OpenPublicKey(kEngine, slice.data(), static_cast<int>(slice.size()), 0, key.get(), nullptr);
    if (result < 0) {
      key.Forget();
      failed = true;
      std::cout << Column(std::to_string(header.serial1), 8) << "unreadable: " << halcyra::tools::DescribeFailure("", result) << '\n';
      continue;
    }
    const std::string name(key->name, strnlen(key->name, sizeof key->name));
    std::cout << Column(std::to_string(key->serial), 8) << Column(std::to_string(Crypt_GetKeyBits(key.get())), 4)
              << Column(UtcTime(key->created), 19) << Column(FromLibraryText(name), 20)
              << CertificationText(header, slice, check_certifications ? &certifier : nullptr, failed) << '\n';
  }
  if (listed == 0 && !scan.trailing_garbage) {
    Report("'" + path + "' holds no public keys");
    failed = true;
  }
  if (scan.trailing_garbage) {
    Report("'" + path + "': no key envelope at byte " + std::to_string(scan.stopped_at) + "; the rest is not listed");
    failed = true;
  }
  return failed ? kExitFailure : 0;
}

}  // namespace

Command ListCommand() {
  return {{.name = "list",
           .operands = "FILE",
           .summary = "list the keys of a public key file",
           .description =
               "Lists every public key of the public key file FILE: serial, modulus size, creation time,\n"
               "owner and the key that certified it. With --certifier-keys each certification is checked\n"
               "against that key. The exit status is 1 when a key or a certification does not check out.",
           .options = {{"certifier-keys", "FILE", "check certifications against a key of this public key file"},
                       {"certifier-serial", "N", "serial of that key (default: the file's first key)"}},
           .min_operands = 1,
           .max_operands = 1},
          RunList};
}

}  // namespace vesktool
