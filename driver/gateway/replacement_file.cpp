// The catalog download's files through the file kit: the replacement file and the copy of the
// test catalog, the same on every platform.
#include <cerrno>
#include <string_view>

#include "driver/gateway/file_download.h"
#include "platform/files/capped_read.h"

namespace halcyra {
namespace {

// A free temporary name is what a planted file can take from us: told as the name being taken.
int CodeOf(const files::Status& status) { return status.problem == files::Problem::System ? status.error : EEXIST; }

}  // namespace

ReplacementFile::ReplacementFile(const std::string& target) {
  const files::ReplaceResult made = files::ReplacementWriter::Create(target, files::kSharedFileMode, writer_);
  if (!made) throw DownloadFileError(CodeOf(made.status));
}

ReplacementFile::~ReplacementFile() = default;

void ReplacementFile::Write(const void* data, size_t size) {
  const files::Status written = writer_.Write(std::string_view(static_cast<const char*>(data), size));
  if (!written) throw DownloadFileError(CodeOf(written));
}

void ReplacementFile::Commit() {
  const files::ReplaceResult committed = writer_.Commit(false);
  if (!committed) throw DownloadFileError(CodeOf(committed.status));
}

bool ReplaceFileWithCopy(const std::string& source, const std::string& target) {
  std::string bytes;
  if (!files::ReadFileCapped(source, kMaxXmlFileSize, bytes)) return false;
  return static_cast<bool>(files::ReplaceFile(target, bytes, files::kSharedFileMode, false));
}

}  // namespace halcyra
