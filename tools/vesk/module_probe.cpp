/*
 * Loads a module briefly to obtain the loader's error text, and works out which module names an
 * engine would use.
 */
#include "tools/vesk/module_probe.h"

#include <dlfcn.h>

#include <cstdlib>

#include "libvesk/include/vesk.h"

namespace vesktool {
namespace {

struct ModuleChoice {
  const char* variable;
  const char* default_name;
};

std::string Chosen(const ModuleChoice& choice) {
  const char* value = std::getenv(choice.variable);
  // A variable set to an empty value counts as unset.
  return value && *value ? value : choice.default_name;
}

}  // namespace

std::string LoaderRefusal(const std::string& path) {
  // RTLD_NOW resolves symbols at once, so missing ones are reported here and not on first use.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module) {
    ::dlclose(module);
    return {};
  }
  // Read straight after the failure, before another loader call can replace the text.
  const char* text = ::dlerror();
  return text ? text : "the loader gives no reason";
}

std::vector<std::string> EngineModules(int engine) {
  switch (engine) {
    case CRYPT_ENGINE_ETOKEN: return {Chosen({"VESK_ETOKEN_MODULE", "libetpkcs11.so"})};
    case CRYPT_ENGINE_EXTENDED_TOKEN:
      // The fallback comes second; callers see the order of preference.
      return {Chosen({"VESK_EXTENDED_TOKEN_MODULE", "librtpkcs11.so"}),
              Chosen({"VESK_EXTENDED_TOKEN_FALLBACK_MODULE", "libktpkcs11ecp.so"})};
    case CRYPT_ENGINE_ISBC_TOKEN: return {Chosen({"VESK_ISBC_TOKEN_MODULE", "libisbc_pkcs11_main.so"})};
    default: return {};
  }
}

}  // namespace vesktool
