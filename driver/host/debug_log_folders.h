#pragma once
// Where the debug log's lines go, found and prepared (created, opened to its group) once per
// folder and day rather than for every line: finding the folder looks at the data folders on the
// disk, preparing it reads its access list, and both cost several times the line's own write.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace halcyra {

class TDebugLogFolders {
 public:
  using Prepare = std::function<void(const std::string& folder)>;

  // `prepare` raises DriverError when the folder cannot be made ready.
  explicit TDebugLogFolders(Prepare prepare);

  // The prepared folder, with its trailing delimiter, for a line of the local day `day`.
  std::string Folder(int32_t day);
  // After a line could not be written there (the folder removed meanwhile, say): the next line
  // finds and prepares the folder again.
  void Forget();

  // The process's, shared by every object: the folder is the same for all of them.
  static TDebugLogFolders& Process();

 private:
  std::mutex lock_;
  Prepare prepare_;
  bool prepared_ = false;
  int32_t day_ = 0;
  std::string root_;  // the data-root variable the folder was found under
  std::string folder_;
};

}  // namespace halcyra
