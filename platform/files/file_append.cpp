#include "platform/files/file_write.h"

namespace halcyra::files {

Status AppendToFile(const Folder& folder, std::string_view name, std::string_view bytes, unsigned mode, bool* created) {
  File file;
  Status status = File::OpenForAppend(folder, name, mode, file);
  if (created) *created = status && file.facts().created;
  if (!status) return status;
  return file.WriteAll(bytes);
}

ReplaceResult ReplaceFile(const std::string& path, std::string_view bytes, unsigned mode, bool durable) {
  const FolderAndName parts = SplitPath(path);
  Folder folder;
  if (Status status = Folder::Open(parts.folder, folder); !status) return {ReplaceResult::Step::Create, status};
  return ReplaceContents(folder, parts.name, bytes, mode, durable);
}

}  // namespace halcyra::files
