/*
 * Loads a PKCS#11 module and keeps its library handle and function list together. Load opens the
 * library, fetches and checks the list, initialises the module and only then publishes functions_.
 * LoadVendorList needs a library already open and fetches a second list from it. Unload finalises
 * the module before Release closes the library, and a failed load leaves nothing open.
 */
#include "libvesk/src/engine/pkcs11/pkcs11_module.h"

#include "libvesk/src/platform/shared_library.h"

namespace vesk {

namespace {

// Every function the engines call; a list with a gap would crash at the first call.
bool HasEveryFunction(const CK_FUNCTION_LIST& f) {
  const void* used[] = {reinterpret_cast<const void*>(f.C_Initialize),
                        reinterpret_cast<const void*>(f.C_Finalize),
                        reinterpret_cast<const void*>(f.C_GetSlotList),
                        reinterpret_cast<const void*>(f.C_GetTokenInfo),
                        reinterpret_cast<const void*>(f.C_OpenSession),
                        reinterpret_cast<const void*>(f.C_CloseSession),
                        reinterpret_cast<const void*>(f.C_CloseAllSessions),
                        reinterpret_cast<const void*>(f.C_Login),
                        reinterpret_cast<const void*>(f.C_Logout),
                        reinterpret_cast<const void*>(f.C_CreateObject),
                        reinterpret_cast<const void*>(f.C_DestroyObject),
                        reinterpret_cast<const void*>(f.C_GetAttributeValue),
                        reinterpret_cast<const void*>(f.C_SetAttributeValue),
                        reinterpret_cast<const void*>(f.C_FindObjectsInit),
                        reinterpret_cast<const void*>(f.C_FindObjects),
                        reinterpret_cast<const void*>(f.C_FindObjectsFinal),
                        reinterpret_cast<const void*>(f.C_EncryptInit),
                        reinterpret_cast<const void*>(f.C_Encrypt),
                        reinterpret_cast<const void*>(f.C_DecryptInit),
                        reinterpret_cast<const void*>(f.C_Decrypt),
                        reinterpret_cast<const void*>(f.C_SignInit),
                        reinterpret_cast<const void*>(f.C_Sign),
                        reinterpret_cast<const void*>(f.C_VerifyInit),
                        reinterpret_cast<const void*>(f.C_Verify),
                        reinterpret_cast<const void*>(f.C_GenerateKeyPair),
                        reinterpret_cast<const void*>(f.C_SeedRandom),
                        reinterpret_cast<const void*>(f.C_GenerateRandom)};
  for (const void* function : used) {
    if (function == nullptr) return false;
  }
  return true;
}

}  // namespace

ModuleLoadResult Pkcs11Module::Load(const char* path) {
  // Runs before the path check, so an empty path also drops the module loaded earlier.
  Unload();
  if (path == nullptr || *path == '\0') return kModuleFileMissing;
  // Loaded on its own: two token engines may load modules that export the same names.
  library_ = OpenSharedLibrary(path);
  if (library_ == nullptr) return kModuleFileMissing;
  auto getList = reinterpret_cast<CK_C_GetFunctionList>(FindExport(library_, "C_GetFunctionList"));
  if (getList == nullptr) {
    Release();
    return kModuleSymbolMissing;
  }
  CK_FUNCTION_LIST* list = nullptr;
  // A getter can report success and still leave the list null, so both are tested before the list
  // is dereferenced.
  if (getList(&list) != CKR_OK || list == nullptr || !HasEveryFunction(*list)) {
    Release();
    return kModuleListFailed;
  }
  if (list->C_Initialize(nullptr) != CKR_OK) {
    // Release rather than Unload: C_Initialize did not succeed, so there is nothing to finalise.
    Release();
    return kModuleInitializeFailed;
  }
  // A non-null functions_ means C_Initialize has succeeded once, which is what Unload relies on to
  // decide whether to call C_Finalize.
  functions_ = list;
  return kModuleLoaded;
}

ModuleLoadResult Pkcs11Module::LoadVendorList(const char* symbol, void** list) {
  *list = nullptr;
  if (library_ == nullptr) return kModuleFileMissing;
  using VendorGetter = CK_RV (*)(void**);
  auto getList = reinterpret_cast<VendorGetter>(FindExport(library_, symbol));
  if (getList == nullptr) {
    // The whole module goes, not just the vendor list, so after this failure the standard
    // functions are gone too and Load must run again.
    Unload();
    return kModuleSymbolMissing;
  }
  if (getList(list) != CKR_OK || *list == nullptr) {
    *list = nullptr;
    Unload();
    return kModuleListFailed;
  }
  return kModuleLoaded;
}

// Uses the list already loaded and does not finalise first. A module that is still initialised
// answers CKR_CRYPTOKI_ALREADY_INITIALIZED, which gives false here; on failure the library and
// list stay in place.
bool Pkcs11Module::Reinitialize() { return functions_ != nullptr && functions_->C_Initialize(nullptr) == CKR_OK; }

void Pkcs11Module::Unload() {
  // C_Finalize is code inside the library, so it has to run before the library is closed.
  if (functions_ != nullptr && functions_->C_Finalize != nullptr) functions_->C_Finalize(nullptr);
  Release();
}

void Pkcs11Module::Release() {
  // The list belongs to the library, so the pointer must not outlive it. With both members null a
  // repeated call does nothing.
  functions_ = nullptr;
  if (library_ != nullptr) CloseSharedLibrary(library_);
  library_ = nullptr;
}

}  // namespace vesk
