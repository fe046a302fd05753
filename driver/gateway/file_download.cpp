// The catalog download's file failures on Linux: the system's text for the code.
#include "driver/gateway/file_download.h"

namespace halcyra {

SystemError DownloadFileError(int code) { return MakeSystemError(code); }

}  // namespace halcyra
