#pragma once
// Errors raised by the catalog model, its XML files and the parameter formatting. Each carries
// the exact text the host is shown.
#include <cstddef>
#include <stdexcept>
#include <string>

namespace halcyra {

inline constexpr const char* kXmlStructureErrorText = "Неверная структура XML документа";
inline constexpr const char* kFieldFormatErrorText = "Ошибка при форматировании поля";

// Any failure to read a catalog or group file as such.
class XmlStructureError : public std::runtime_error {
 public:
  XmlStructureError() : std::runtime_error(kXmlStructureErrorText) {}
};

// A catalog document over one of its limits (nodes, providers, fields), refused before the
// model is built; `what` names the counted things in Russian ("узлов XML", "операторов").
class CatalogLimitError : public std::runtime_error {
 public:
  CatalogLimitError(size_t bound, const char* what);
  size_t limit;
  const char* what_counted;
};

// The same, naming the file: "Файл каталога «PATH» слишком велик: в нём больше N узлов XML".
class CatalogTooLargeError : public std::runtime_error {
 public:
  CatalogTooLargeError(const std::string& path, const CatalogLimitError& cause);
};

// Runs `read` on the named file; a CatalogLimitError it raises becomes CatalogTooLargeError.
template <typename Read>
void ReadCatalogFile(const std::string& fileName, Read&& read) {
  try {
    read();
  } catch (const CatalogLimitError& e) {
    throw CatalogTooLargeError(fileName, e);
  }
}

// A text that should have held a decimal integer.
class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A field format that cannot be applied to the value; the text is the fixed heading, CR LF,
// then the cause.
class FieldFormatError : public std::runtime_error {
 public:
  explicit FieldFormatError(const std::string& cause)
      : std::runtime_error(std::string(kFieldFormatErrorText) + "\r\n" + cause) {}
};

// An operating-system call that failed, worded as the platform words it.
class SystemError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "System Error.  Code: <n>.\r\n<message>" for the system's error code: errno, on Windows
// GetLastError().
SystemError MakeSystemError(int code);

// A file that cannot be opened for reading.
SystemError MakeFileOpenError(const std::string& path, int code);

}  // namespace halcyra
