#include "tools/eqhost/passphrase_input.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace eqhost {

std::string ReadPassphrase(const std::string& prompt) {
  termios saved{};
  bool restore = false;
  if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    restore = ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
    std::cerr << prompt << std::flush;
  }
  std::string passphrase;
  std::getline(std::cin, passphrase);
  if (restore) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::cerr << std::endl;
  }
  if (!passphrase.empty() && passphrase.back() == '\r') passphrase.pop_back();
  return passphrase;
}

}  // namespace eqhost
