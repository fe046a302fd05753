#include "driver/support/library_file_name.h"

#include "platform/text/ansi_text.h"

namespace halcyra {

// The library takes the names in the Cyrillic code page here and converts them back itself.
std::string LibraryFileName(const std::string& path) { return ToAnsi(path).bytes(); }

}  // namespace halcyra
