#pragma once
// Loading a module by path and looking up its exports: the one place that knows how the
// platform does it.

namespace vesk {

// Null when the module cannot be loaded. Each module is loaded on its own: two modules may
// export the same names without one standing in for the other.
void* OpenSharedLibrary(const char* path);
void* FindExport(void* library, const char* name);
void CloseSharedLibrary(void* library);

}  // namespace vesk
