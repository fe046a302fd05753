#pragma once
// The files that decide where money goes (keys, catalog, receipt templates) are used only when
// nobody but the system, the calling account and the members of the data root's group could
// have written them. A refusal names the file and why, in the words the host shows.
#include <cstddef>
#include <stdexcept>
#include <string>

#include "platform/files/capped_read.h"

namespace halcyra {

class UntrustedFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "Файл PATH доступен для изменения другим пользователям" and its kin; for a system failure
// the system's text.
std::string FileProblemText(const std::string& path, const files::Status& status);

// The rule for the shared data root of this machine (the common application data folder).
files::TrustRule DataTrustRule();

// Raises UntrustedFileError unless the regular file at `path` passes the rule; a missing or
// unreadable file raises it too, with the system's text.
void RequireTrustedFile(const std::string& path);

// The whole regular file at `path`, at most `cap` bytes, checked by the rule before it is read.
// Raises UntrustedFileError for a file the rule refuses, std::system_error when it cannot be
// read, std::length_error when it is longer than `cap`.
std::string ReadTrustedFile(const std::string& path, size_t cap);

}  // namespace halcyra
