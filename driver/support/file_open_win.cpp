/*
 * Opens files through the wide _wfopen, using the path PathFromUtf8 returns.
 */
#include "driver/support/file_open.h"

#include "driver/support/path_text.h"

namespace halcyra {

std::FILE* OpenForReading(const std::string& utf8Path) { return _wfopen(PathFromUtf8(utf8Path).c_str(), L"rb"); }

}  // namespace halcyra
