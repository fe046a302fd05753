#include "driver/catalog/catalog_errors.h"

#include <cstring>

namespace halcyra {

SystemError MakeSystemError(int code) {
  if (code == 0) return SystemError("A call to an OS function failed");
  return SystemError("System Error.  Code: " + std::to_string(code) + ".\r\n" + std::strerror(code));
}

SystemError MakeFileOpenError(const std::string& path, int code) {
  return SystemError("Cannot open file \"" + path + "\". " + std::strerror(code));
}

}  // namespace halcyra
