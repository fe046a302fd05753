/*
 * Builds the message texts of the catalog and system errors at construction, so what() returns
 * them complete.
 */
#include "driver/catalog/catalog_errors.h"

#include "driver/support/file_status.h"
#include "driver/support/path_error_text.h"

namespace halcyra {

namespace {

std::string MoreThan(const CatalogLimitError& limit) {
  return "больше " + std::to_string(limit.limit) + " " + limit.what_counted;
}

}  // namespace

// Keeps the pointer `what`, not a copy of the text, so it must outlive the exception; a string
// literal does.
CatalogLimitError::CatalogLimitError(size_t bound, const char* what)
    : std::runtime_error("В документе каталога больше " + std::to_string(bound) + " " + what),
      limit(bound),
      what_counted(what) {}

CatalogTooLargeError::CatalogTooLargeError(const std::string& path, const CatalogLimitError& cause)
    : std::runtime_error("Файл каталога «" + path + "» слишком велик: в нём " + MoreThan(cause)) {}

// Code 0 means there is no system code to explain, so the text has neither number nor description.
SystemError MakeSystemError(int code) {
  if (code == 0) return SystemError("A call to an OS function failed");
  return SystemError("System Error.  Code: " + std::to_string(code) + ".\r\n" + SystemErrorText(code));
}

SystemError MakeFileOpenError(const std::string& path, int code) {
  return SystemError(PathErrorText("Не удалось открыть файл", path, code));
}

}  // namespace halcyra
