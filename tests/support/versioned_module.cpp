// A shared library carrying its own version record, so that the tests can check that module
// functions answer for the library and not for the executable that loaded it.
#include <string>

#include "driver/support/module_info.h"

namespace {
std::string answer;
}

extern "C" [[gnu::visibility("default")]] const char* VersionedModulePath() {
  answer = halcyra::ModulePath();
  return answer.c_str();
}

extern "C" [[gnu::visibility("default")]] const char* VersionedModuleVersionText() {
  answer = halcyra::ModuleVersionText();
  return answer.c_str();
}
