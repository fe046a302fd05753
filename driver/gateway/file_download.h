#pragma once
// File download from the catalog host, streamed to disk. A short client of the HTTP transport:
// the same trust store, certificate checks, time-outs, proxy settings and caps as the gateway
// exchange; only the body goes to a file instead of memory.
#include <memory>
#include <string>

#include "driver/catalog/catalog_errors.h"
#include "driver/catalog/catalog_file_size.h"
#include "driver/gateway/download_progress.h"
#include "platform/files/file_write.h"

namespace halcyra {

inline constexpr const char* kDownloadAgent = "Velko Halcyra Driver";
// A download larger than this is refused: the data folder is not for arbitrary amounts of data,
// and a catalog file larger than the reader takes would be useless anyway.
inline constexpr int64_t kMaxDownloadSize = static_cast<int64_t>(kMaxXmlFileSize);

// Downloads `url` (https, or http when the caller allows it) into `fileName`. The body goes to a
// temporary file in the same folder that replaces the target only after a complete transfer
// with a 2xx status, so a broken transfer or an error page never destroys the last good file.
// A response without Content-Length fails. A plain-HTTP download writes a warning to the base
// log. Raises SystemError with the failure's text; `progress` may be null.
void DownloadFile(const std::string& url, const std::string& fileName, IDownloadProgress* progress);

// Copies `source` (a regular file, at most a catalog file's size) over `target` through a
// temporary file and a rename, so a link planted at the target is replaced rather than written
// through. False when it fails; the target is then unchanged.
bool ReplaceFileWithCopy(const std::string& source, const std::string& target);

// A new group file beside a target that replaces the target only when committed; removed
// otherwise. Each method raises SystemError with the platform's text when it fails.
class ReplacementFile {
 public:
  explicit ReplacementFile(const std::string& target);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  void Write(const void* data, size_t size);
  void Commit();

 private:
  files::ReplacementWriter writer_;
};

// The download's file failures in the platform's words.
SystemError DownloadFileError(int code);

}  // namespace halcyra
