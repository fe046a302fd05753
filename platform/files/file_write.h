#pragma once
// Writing files of shared folders without writing through what is planted at a name.
#include <string>
#include <string_view>

#include "platform/files/file_handles.h"

namespace halcyra::files {

// Permission bits of the files the driver makes in its shared folders: its group may read and
// write them, nobody else; secrets stay with their owner.
inline constexpr unsigned kSharedFileMode = 0660;
inline constexpr unsigned kPrivateFileMode = 0600;

struct ReplaceResult {
  enum class Step { None, Create, Write, Rename };
  Step failed = Step::None;
  Status status;
  explicit operator bool() const { return failed == Step::None; }
};

// The bytes go to a new file made beside the name (never through a link) with `mode`, which
// then takes the name over; a link or any other file at the name is replaced, its target left
// alone. durable: the bytes reach the disk before the name is taken over.
ReplaceResult ReplaceContents(const Folder& folder, std::string_view name, std::string_view bytes, unsigned mode,
                              bool durable);
ReplaceResult ReplaceFile(const std::string& path, std::string_view bytes, unsigned mode, bool durable);

// Appends with one write where the system allows, creating the file with `mode`. Sets
// `created` when this call began the file.
Status AppendToFile(const Folder& folder, std::string_view name, std::string_view bytes, unsigned mode,
                    bool* created = nullptr);

}  // namespace halcyra::files
