#pragma once
// Writes a whole file in a folder other users may write to without following what is planted at
// its name: the bytes go to a new file created beside it (never through a link), which then
// takes the name over. A symbolic or hard link found at the name is replaced, its target
// left alone. The new file is 0660: the driver's group may read and write it, nobody else.
#include <string>
#include <string_view>

namespace halcyra {

struct ReplaceFileResult {
  enum class Step { None, Create, Write, Rename };
  Step failed = Step::None;
  int error = 0;  // the system's code of the failed step: errno, on Windows GetLastError()
  explicit operator bool() const { return failed == Step::None; }
};

// durable: the bytes reach the disk before the name is taken over.
ReplaceFileResult ReplaceFileContents(const std::string& path, std::string_view bytes, bool durable = false);

}  // namespace halcyra
