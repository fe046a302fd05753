#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "driver/manual/private_temp_folder.h"
#include "platform/automation/guid.h"

namespace halcyra {

std::filesystem::path CreatePrivateTempFolder() {
  const std::filesystem::path temp = std::filesystem::weakly_canonical(std::filesystem::temp_directory_path());
  const std::filesystem::path folder = temp / automation::Guid::Generate().ToString();
  if (::mkdir(folder.c_str(), 0700) != 0) {
    throw std::system_error(errno, std::generic_category(), "Cannot create " + folder.string());
  }
  return folder;
}

}  // namespace halcyra
