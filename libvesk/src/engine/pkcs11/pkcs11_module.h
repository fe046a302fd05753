#pragma once

#include <p11-kit/pkcs11.h>

#include <cstdint>

namespace vesk {

// What loading a module ends in; token rows keep it in their status word.
enum ModuleLoadResult : int32_t {
  kModuleLoaded = 0,
  kModuleFileMissing = 1,      // the library could not be loaded
  kModuleSymbolMissing = 2,    // an expected entry point is not exported
  kModuleListFailed = 3,       // the function list call failed
  kModuleInitializeFailed = 4  // C_Initialize refused
};

// A PKCS#11 module loaded by file name: the library and its function list, initialised.
class Pkcs11Module {
 public:
  Pkcs11Module() = default;
  ~Pkcs11Module() { Unload(); }
  Pkcs11Module(const Pkcs11Module&) = delete;
  Pkcs11Module& operator=(const Pkcs11Module&) = delete;

  // Loads, looks up C_GetFunctionList, calls it and C_Initialize; on any failure nothing
  // stays loaded.
  ModuleLoadResult Load(const char* path);

  // Looks up an exported function-list getter of the vendor's own (one out-pointer argument)
  // and calls it; on failure the whole module is unloaded.
  ModuleLoadResult LoadVendorList(const char* symbol, void** list);

  // C_Finalize, then the library is released.
  void Unload();

  // C_Initialize once more, for modules that forgot they were initialised.
  bool Reinitialize();

  CK_FUNCTION_LIST* functions() const { return functions_; }
  bool loaded() const { return functions_ != nullptr; }

 private:
  void Release();

  void* library_ = nullptr;
  CK_FUNCTION_LIST* functions_ = nullptr;
};

}  // namespace vesk
