/*
 * Opens files by handing the UTF-8 bytes unchanged to fopen.
 */
#include "driver/support/file_open.h"

namespace halcyra {

std::FILE* OpenForReading(const std::string& utf8Path) { return std::fopen(utf8Path.c_str(), "rb"); }

}  // namespace halcyra
