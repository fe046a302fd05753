#include "driver/gateway/file_download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>

#include "driver/catalog/catalog_errors.h"
#include "driver/http/http_transport.h"

namespace halcyra {
namespace {

constexpr long kChunkSize = 1024;
// The error the platform reports for a response without the header asked for.
constexpr int kHeaderNotFoundCode = 12150;

SystemError TextError(int code, const std::string& message) {
  return SystemError("System Error.  Code: " + std::to_string(code) + ".\r\n" + message);
}

// A temporary file beside the target; removed unless committed.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) : path_(target + ".XXXXXX") {
    fd_ = ::mkstemp(path_.data());
    if (fd_ < 0) throw MakeSystemError(errno);
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool Write(const char* data, size_t size) {
    while (size > 0) {
      ssize_t written = ::write(fd_, data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      data += written;
      size -= static_cast<size_t>(written);
    }
    return true;
  }

  // Closes the file, opens it to the folder's group (nobody else), and moves it over the target.
  void Commit(const std::string& target) {
    int fd = fd_;
    fd_ = -1;
    if (::fchmod(fd, 0660) != 0 || ::close(fd) != 0) throw MakeSystemError(errno);
    if (::rename(path_.c_str(), target.c_str()) != 0) throw MakeSystemError(errno);
    committed_ = true;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool committed_ = false;
};

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct Transfer {
  CURL* curl = nullptr;
  TemporaryFile* file = nullptr;
  IDownloadProgress* progress = nullptr;
  bool started = false;
  int write_errno = 0;
  bool no_length = false;
  long status = 0;
  std::exception_ptr failure;  // from the progress display; never crosses libcurl
};

// The first body bytes: the headers are complete, so the length is known or never will be.
bool StartBody(Transfer& transfer) {
  curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &transfer.status);
  if (transfer.status < 200 || transfer.status > 299) return false;
  curl_off_t length = -1;
  curl_easy_getinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length < 0) {
    transfer.no_length = true;
    return false;
  }
  if (transfer.progress != nullptr) {
    transfer.progress->SetMax(static_cast<int64_t>(length));
    transfer.progress->SetPosition(transfer.progress->Min());
  }
  transfer.started = true;
  return true;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  size_t bytes = size * count;
  try {
    if (!transfer.started && !StartBody(transfer)) return 0;
    if (!transfer.file->Write(data, bytes)) {
      transfer.write_errno = errno;
      return 0;
    }
    if (transfer.progress != nullptr) {
      transfer.progress->StepBy(static_cast<int64_t>(bytes));
      transfer.progress->ProcessMessages();
    }
  } catch (...) {
    transfer.failure = std::current_exception();
    return 0;
  }
  return bytes;
}

void InitialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

void DownloadFile(const std::string& url, const std::string& fileName, IDownloadProgress* progress) {
  InitialiseCurlOnce();
  std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
  if (!handle) throw TextError(CURLE_FAILED_INIT, curl_easy_strerror(CURLE_FAILED_INIT));
  TemporaryFile file(fileName);
  Transfer transfer{handle.get(), &file, progress};
  TransportSettings settings = TransportSettings::FromEnvironment();
  char error_text[CURL_ERROR_SIZE] = {};

  CURL* curl = handle.get();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kDownloadAgent);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kChunkSize);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxDownloadSize));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(settings.connect_timeout.count()));
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.receive_timeout.count()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);

  CURLcode rc = curl_easy_perform(curl);
  if (transfer.failure) std::rethrow_exception(transfer.failure);
  // An empty body never reached the write callback: its status and length are checked here.
  if (rc == CURLE_OK && !transfer.started) StartBody(transfer);
  if (transfer.status != 0 && (transfer.status < 200 || transfer.status > 299)) {
    throw SystemError("Ошибка загрузки " + url + ": сервер ответил кодом " +
                      std::to_string(transfer.status));
  }
  if (transfer.no_length) throw TextError(kHeaderNotFoundCode, "The requested header was not found");
  if (transfer.write_errno != 0) throw MakeSystemError(transfer.write_errno);
  if (rc != CURLE_OK) {
    throw TextError(rc, error_text[0] != '\0' ? error_text : curl_easy_strerror(rc));
  }
  file.Commit(fileName);
}

bool ReplaceFileWithCopy(const std::string& source, const std::string& target) {
  try {
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    std::unique_ptr<int, void (*)(int*)> closer(&in, [](int* fd) { ::close(*fd); });
    TemporaryFile file(target);
    char buffer[8192];
    while (true) {
      ssize_t got = ::read(in, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return false;
      if (got == 0) break;
      if (!file.Write(buffer, static_cast<size_t>(got))) return false;
    }
    file.Commit(target);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace halcyra
