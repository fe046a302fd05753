// A library carrying its own version and raw-data resources, so that the tests can check that
// module functions answer for the library and not for the executable that loaded it.
#include <string>

#include "driver/support/module_info.h"
#include "driver/support/module_resources.h"

namespace {
std::string answer;
}

extern "C" __declspec(dllexport) const char* VersionedModulePath() {
  answer = halcyra::ModulePath();
  return answer.c_str();
}

extern "C" __declspec(dllexport) const char* VersionedModuleVersionText() {
  answer = halcyra::ModuleVersionText();
  return answer.c_str();
}

extern "C" __declspec(dllexport) const char* VersionedModuleResource(const char* name) {
  const auto bytes = halcyra::OwnModuleResource(name);
  answer = bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(none)");
  return answer.c_str();
}
