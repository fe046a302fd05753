// board_probe hold <name>: takes the named lock, says so on its output and ends without letting
// go of it. board_probe exists <name>: exit code 1 when the lock of that name exists already.
// board_probe record: exit code 1 when this process sees a published log folder record.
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
  return 2;
}
