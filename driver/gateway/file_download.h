#pragma once
// Plain file download from the catalog host, streamed to disk in 1024-byte chunks. The one place
// the catalog download talks to the HTTP library directly (the gateway exchange goes through the
// HTTP client instead).
#include <string>

#include "driver/gateway/download_progress.h"

namespace halcyra {

inline constexpr const char* kDownloadAgent = "Velko Halcyra Driver";
// A download larger than this is refused: the data folder is not for arbitrary amounts of data.
inline constexpr int64_t kMaxDownloadSize = 256ll * 1024 * 1024;

// Downloads `url` into `fileName`. The body goes to a temporary file in the same folder that
// replaces the target only after a complete transfer with a 2xx status, so a broken transfer or
// an error page never destroys the last good file. A response without Content-Length fails.
// Raises SystemError with the failure's text; `progress` may be null.
void DownloadFile(const std::string& url, const std::string& fileName, IDownloadProgress* progress);

// Copies `source` over `target` through a temporary file and a rename, so a link planted at
// the target is replaced rather than written through. False when it fails; the target is then
// unchanged.
bool ReplaceFileWithCopy(const std::string& source, const std::string& target);

}  // namespace halcyra
