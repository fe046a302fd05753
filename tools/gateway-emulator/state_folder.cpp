#include "tools/gateway-emulator/state_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace halcyra::emulator {

StateFolder::StateFolder(const std::string& wanted) {
  if (!wanted.empty()) {
    if (::mkdir(wanted.c_str(), 0755) != 0 && errno != EEXIST) {
      throw std::runtime_error("cannot create the state folder '" + wanted + "'");
    }
    path_ = wanted;
    return;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/gateway-emulator.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a state folder in " + pattern);
  path_ = pattern;
  temporary_ = true;
}

StateFolder::~StateFolder() {
  if (!temporary_) return;
  std::error_code ignored;  // nothing is left to tell at the end of a run
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace halcyra::emulator
