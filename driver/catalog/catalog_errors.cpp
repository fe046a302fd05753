#include "driver/catalog/catalog_errors.h"

#include "driver/support/file_status.h"

namespace halcyra {

XmlTooManyNodesError::XmlTooManyNodesError(size_t maxNodes)
    : std::runtime_error("В XML-документе больше " + std::to_string(maxNodes) + " узлов"), maxNodes(maxNodes) {}

CatalogTooLargeError::CatalogTooLargeError(const std::string& path, size_t maxNodes)
    : std::runtime_error("Файл каталога «" + path + "» слишком велик: в нём больше " + std::to_string(maxNodes) +
                         " узлов XML") {}

SystemError MakeSystemError(int code) {
  if (code == 0) return SystemError("A call to an OS function failed");
  return SystemError("System Error.  Code: " + std::to_string(code) + ".\r\n" + SystemErrorText(code));
}

SystemError MakeFileOpenError(const std::string& path, int code) {
  return SystemError("Cannot open file \"" + path + "\". " + SystemErrorText(code));
}

}  // namespace halcyra
