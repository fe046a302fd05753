/*
 * Resolves an account name to its number and then changes the owner of each named file through an
 * open handle, stopping with a message at the first failure.
 */
#include "tools/eqhost/key_owner.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "driver/support/path_error_text.h"
#include "platform/files/file_handles.h"

namespace eqhost {
namespace {

std::optional<uid_t> UserId(const std::string& user) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // An unknown name is not an error for getpwnam_r: it returns 0 and leaves `found` null, so both
  // have to be tested. The entry's texts live in `buffer`, but the number is copied out before
  // that goes away.
  if (::getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  return found->pw_uid;
}

// A failure may carry no system error number; EINVAL then stands in, so the message is not built
// from 0, which means success.
int StatusError(const halcyra::files::Status& status) { return status.error != 0 ? status.error : EINVAL; }

}  // namespace

std::string GiveKeyFilesTo(const std::string& user, const std::string& folder, const std::vector<std::string>& names) {
  // The account is resolved before any file is opened, so a mistyped name changes nothing.
  const std::optional<uid_t> uid = UserId(user);
  if (!uid) return "Нет учётной записи " + user;
  halcyra::files::Folder opened;
  if (const auto status = halcyra::files::Folder::Open(folder, opened); !status) {
    return halcyra::PathErrorText("Не удалось открыть папку", folder, StatusError(status));
  }
  // Files are handled one by one without undoing: if the second fails, the first already belongs
  // to the new owner.
  for (const std::string& name : names) {
    const std::string path = (folder.ends_with('/') ? folder : folder + "/") + name;
    // The open handle is what changes hands: a name swapped meanwhile is not followed.
    halcyra::files::File file;
    if (const auto status = halcyra::files::File::OpenForReading(opened, name, file); !status) {
      return halcyra::PathErrorText("Не удалось открыть файл ключа", path, StatusError(status));
    }
    // A group of -1 tells fchown to leave the group alone. errno is read straight after the failed
    // call, before another call can change it.
    if (::fchown(static_cast<int>(file.handle()), *uid, static_cast<gid_t>(-1)) != 0) {
      return halcyra::PathErrorText("Не удалось сменить владельца файла ключа", path, errno);
    }
  }
  return {};
}

}  // namespace eqhost
