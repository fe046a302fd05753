/*
 * Wraps the dlfcn calls that load modules.
 */
#include "libvesk/src/platform/shared_library.h"

#include <dlfcn.h>

namespace vesk {

// RTLD_NOW makes an unresolved symbol fail the load rather than a later call; RTLD_LOCAL keeps the
// exports out of other modules' symbol resolution.
void* OpenSharedLibrary(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }

void* FindExport(void* library, const char* name) { return dlsym(library, name); }

void CloseSharedLibrary(void* library) { dlclose(library); }

}  // namespace vesk
