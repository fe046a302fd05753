#pragma once
// Reading a whole file of a shared folder into memory, never more than a cap: a name that
// points at /dev/zero, a FIFO, or a file that keeps growing ends the read instead of the memory.
#include <cstddef>
#include <string>

#include "platform/files/file_handles.h"
#include "platform/files/file_trust.h"

namespace halcyra::files {

// The rest of `file`, at most `cap` bytes; TooLarge when there is more.
Status ReadCapped(const File& file, size_t cap, std::string& out);

// The regular file at `path` (no link followed, no blocking open), at most `cap` bytes. With a
// trust rule the file and its folder must pass it before a byte is read.
Status ReadFileCapped(const std::string& path, size_t cap, std::string& out, const TrustRule* trust = nullptr);

}  // namespace halcyra::files
