// log_probe <module>: takes this process's host lock itself, without publishing a folder, then
// starts the module's log, writes one line and stops it; prints the module's log folder.
// log_probe --load <module>: loads a module that starts its log by itself, writes one line and
// ends the process, which unloads the module.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "driver/log/process_board.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--load") {
    void* module = ::dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return 4;
    auto log = reinterpret_cast<void (*)(const char*, const char*)>(::dlsym(module, "TestModuleLog"));
    if (!log) return 5;
    log("Probe", "loaded");
    return 0;
  }
  if (argc != 2) return 2;
  halcyra::TMutex host(halcyra::TMutexNamer::GetMutexForThisInstance(halcyra::kHostMutexBase), true);
  if (!host.Owner()) return 3;
  void* module = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return 4;
  auto start = reinterpret_cast<void (*)()>(::dlsym(module, "TestModuleStart"));
  auto stop = reinterpret_cast<void (*)()>(::dlsym(module, "TestModuleStop"));
  auto log = reinterpret_cast<void (*)(const char*, const char*)>(::dlsym(module, "TestModuleLog"));
  auto folder = reinterpret_cast<const char* (*)()>(::dlsym(module, "TestModuleFolder"));
  if (!start || !stop || !log || !folder) return 5;
  start();
  log("Probe", "no published folder");
  std::printf("%s\n", folder());
  stop();
  halcyra::TLogCacheMutex().Unlink();
  host.Unlink();
  return 0;
}
