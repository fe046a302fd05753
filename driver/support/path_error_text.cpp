#include "driver/support/path_error_text.h"

#include "driver/support/file_status.h"

namespace halcyra {

std::string PathErrorText(const std::string& what, const std::string& path, int code) {
  return what + " «" + path + "»: " + SystemErrorText(code);
}

}  // namespace halcyra
