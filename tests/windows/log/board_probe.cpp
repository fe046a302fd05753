// board_probe hold <name>: takes the named lock, says so on its output and ends without letting
// go of it. board_probe exists <name>: exit code 1 when the lock of that name exists already.
// board_probe record: exit code 1 when this process sees a published log folder record.
// board_probe load <module>: takes this process's host lock itself, without publishing a folder,
// then starts the module's log, writes one line, prints the module's log folder and stops it.
#include <windows.h>

#include <cstdio>
#include <string>

#include "driver/log/process_board.h"

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "hold" && argc == 3) {
    halcyra::TMutex lock(argv[2], false);
    if (!lock.Usable()) return 3;
    lock.Wait();
    std::printf("held\n");
    std::fflush(stdout);
    return 0;  // the system closes the handle of a lock still held: it is left abandoned
  }
  if (command == "exists" && argc == 3) return halcyra::TMutex(argv[2], true).AlreadyExists() ? 1 : 0;
  if (command == "record" && argc == 2) return halcyra::ReadFolderRecord() ? 1 : 0;
  if (command == "load" && argc == 3) {
    halcyra::TMutex host(halcyra::TMutexNamer::GetMutexForThisInstance(halcyra::kHostMutexBase), true);
    if (!host.Owner()) return 3;
    HMODULE module = LoadLibraryA(argv[2]);
    if (module == nullptr) return 4;
    const auto bind = [module](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); };
    auto start = reinterpret_cast<void (*)()>(bind("TestModuleStart"));
    auto stop = reinterpret_cast<void (*)()>(bind("TestModuleStop"));
    auto log = reinterpret_cast<void (*)(const char*, const char*)>(bind("TestModuleLog"));
    auto folder = reinterpret_cast<const char* (*)()>(bind("TestModuleFolder"));
    if (!start || !stop || !log || !folder) return 5;
    start();
    log("Probe", "no published folder");
    std::printf("%s\n", folder());
    std::fflush(stdout);
    stop();
    return 0;
  }
  return 2;
}
