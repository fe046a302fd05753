#pragma once
// Where the debug log's lines go, found, prepared (created, opened to its group) and opened once
// per folder and day rather than for every line: finding the folder looks at the data folders on
// the disk, preparing it reads its access list, and both cost several times the line's own
// write. Each line is still its own open-append-close of the day's file inside the folder.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/files/file_handles.h"

namespace halcyra {

struct TPreparedFolder {
  std::string path;  // with its trailing delimiter
  files::Folder folder;
};

class TDebugLogFolders {
 public:
  using Prepare = std::function<void(const std::string& folder)>;

  // `prepare` raises DriverError when the folder cannot be made ready.
  explicit TDebugLogFolders(Prepare prepare);

  // The prepared folder, open, for a line of the local day `day`. Raises DriverError when it
  // cannot be prepared or opened.
  std::shared_ptr<const TPreparedFolder> Folder(int32_t day);
  // After a line could not be written there (the folder removed meanwhile, say): the next line
  // finds and prepares the folder again.
  void Forget();

  // The process's, shared by every object: the folder is the same for all of them.
  static TDebugLogFolders& Process();
  // Frees the process's record as the module is unloaded with no object of it left: otherwise
  // it is lost with the module's statics. A later Process() makes a new one.
  static void ReleaseProcess();

 private:
  std::mutex lock_;
  Prepare prepare_;
  int32_t day_ = 0;
  std::string root_;                               // the data-root variable the folder was found under
  std::shared_ptr<const TPreparedFolder> folder_;  // null: to be found again
};

}  // namespace halcyra
