#include "driver/support/trusted_files.h"

#include <system_error>

#include "driver/support/folders.h"
#include "driver/support/path_error_text.h"

namespace halcyra {

std::string FileProblemText(const std::string& path, const files::Status& status) {
  using files::Problem;
  const std::string file = "Файл " + path;
  const std::string folder = "Папка файла " + path;
  switch (status.problem) {
    case Problem::None: return {};
    case Problem::ForeignOwner: return file + " принадлежит пользователю, которому драйвер не доверяет";
    case Problem::WritableByOthers: return file + " доступен для изменения другим пользователям";
    case Problem::FolderForeignOwner: return folder + " принадлежит пользователю, которому драйвер не доверяет";
    case Problem::FolderWritableByOthers: return folder + " доступна для изменения другим пользователям";
    case Problem::NotRegular: return file + " не является обычным файлом";
    case Problem::TooLarge: return file + " слишком велик";
    case Problem::NameTaken:
    case Problem::System: break;
  }
  return PathErrorText("Не удалось прочитать файл", path, status.error);
}

files::TrustRule DataTrustRule() { return files::TrustRuleFor(GetFolder(kFolderCommonAppData, false)); }

void RequireTrustedFile(const std::string& path) {
  const files::FolderAndName parts = files::SplitPath(path);
  files::Folder folder;
  files::File file;
  files::Status status = files::Folder::Open(parts.folder, folder);
  if (status) status = files::File::OpenForReading(folder, parts.name, file);
  if (status) status = files::CheckTrusted(folder, file, DataTrustRule());
  if (!status) throw UntrustedFileError(FileProblemText(path, status));
}

std::string ReadTrustedFile(const std::string& path, size_t cap) {
  const files::TrustRule rule = DataTrustRule();
  std::string bytes;
  const files::Status status = files::ReadFileCapped(path, cap, bytes, &rule);
  switch (status.problem) {
    case files::Problem::None: return bytes;
    case files::Problem::System: throw std::system_error(status.error, std::system_category(), path);
    case files::Problem::TooLarge: throw std::length_error(FileProblemText(path, status));
    default: throw UntrustedFileError(FileProblemText(path, status));
  }
}

}  // namespace halcyra
