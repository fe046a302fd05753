/*
 * Reads a key file in one step, closing it before the length is checked; a file without bytes
 * counts as a read failure.
 */
#include "libvesk/src/keys/input_file.h"

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/vesk_error.h"

namespace vesk {

size_t ReadKeyFile(const char* path, char* buffer, size_t limit) {
  if (path == nullptr) throw VeskError(CRYPT_ERR_ARGS);
  const size_t length = InputFile::Open(path).Read(buffer, limit);
  if (length == 0) throw VeskError(CRYPT_ERR_FILE_READ);
  return length;
}

}  // namespace vesk
