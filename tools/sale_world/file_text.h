#pragma once
// A small file's bytes, for the ready records and logs of the world's programs.
#include <filesystem>
#include <string>

namespace sale_world {

// The whole file; empty when it cannot be read.
std::string FileBytes(const std::filesystem::path& file);

// The end of a program's log, for a failure message: its last `limit` bytes, no final line break.
std::string LogTail(const std::filesystem::path& file, size_t limit = 600);

}  // namespace sale_world
