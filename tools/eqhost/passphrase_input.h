#pragma once
// A passphrase read from standard input, without echo at a terminal.
#include <string>

namespace eqhost {

// One line of standard input, its line end dropped; at a terminal `prompt` goes to standard
// error and the typed characters are not shown.
std::string ReadPassphrase(const std::string& prompt);

}  // namespace eqhost
