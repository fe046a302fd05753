#pragma once
// Passphrases come from a file descriptor (--<role>-fd N), an environment variable
// (--<role>-env NAME) or a prompt without echo on the controlling terminal; never from argv.
#include <string>
#include <vector>

#include "tools/vesk/arguments.h"
#include "tools/vesk/secret_text.h"

namespace vesktool {

struct PassphraseRole {
  std::string option_prefix;  // "passphrase" gives --passphrase-fd and --passphrase-env
  std::string prompt;         // shown on the terminal, e.g. "Passphrase of the secret key"
  bool confirm = false;       // a new passphrase is asked twice at the prompt
};

// The two options of a role, for a command's option list.
std::vector<OptionSyntax> PassphraseOptions(const PassphraseRole& role);

// Reads the role's passphrase (UTF-8 from the user) into `cp1251` in the library's code page.
// One line is read from a descriptor, so several roles may share one descriptor in turn.
void ReadPassphrase(const ParsedArgs& args, const PassphraseRole& role, SecretText& cp1251);

}  // namespace vesktool
