#include "platform/files/capped_read.h"

#include <algorithm>

namespace halcyra::files {
namespace {

constexpr size_t kChunk = 64 * 1024;

}  // namespace

Status ReadCapped(const File& file, size_t cap, std::string& out) {
  out.clear();
  if (file.facts().size > cap) return {Problem::TooLarge, 0};
  // Sized by what the file says, then grown chunk by chunk: it may still change under us.
  out.reserve(static_cast<size_t>(file.facts().size));
  char chunk[kChunk];
  for (;;) {
    int error = 0;
    // One byte past the cap tells a file of exactly `cap` bytes from a longer one.
    const size_t room = std::min(sizeof chunk, cap - out.size() + 1);
    const int64_t got = file.Read({chunk, room}, error);
    if (got < 0) return Status::System(error);
    if (got == 0) return {};
    if (static_cast<size_t>(got) > cap - out.size()) {
      out.clear();
      return {Problem::TooLarge, 0};
    }
    out.append(chunk, static_cast<size_t>(got));
  }
}

Status ReadFileCapped(const std::string& path, size_t cap, std::string& out, const TrustRule* trust) {
  out.clear();
  const FolderAndName parts = SplitPath(path);
  Folder folder;
  if (Status status = Folder::Open(parts.folder, folder); !status) return status;
  File file;
  if (Status status = File::OpenForReading(folder, parts.name, file); !status) return status;
  if (trust) {
    if (Status status = CheckTrusted(folder, file, *trust); !status) return status;
  }
  return ReadCapped(file, cap, out);
}

}  // namespace halcyra::files
