// The catalog download as a client of the HTTP transport: the body goes to a replacement file,
// the progress display follows it, and the failures keep the texts of the system errors.
#include <string>

#include "driver/catalog/catalog_errors.h"
#include "driver/gateway/file_download.h"
#include "driver/http/http_error.h"
#include "driver/http/http_transport.h"
#include "driver/http/http_uri.h"
#include "driver/log/logger.h"

namespace halcyra {
namespace {

constexpr uint32_t kSecurePort = 443;
constexpr uint32_t kPlainPort = 80;

SystemError TextError(int code, const std::string& message) {
  return SystemError("System Error.  Code: " + std::to_string(code) + ".\r\n" + message);
}

// The error the platform reports for a response without the header asked for.
SystemError NoLengthError() { return TextError(12150, "Запрошенный заголовок не найден"); }

// Writes the body into the replacement file and moves the progress display with it.
class FileSink : public BodySink {
 public:
  FileSink(const std::string& url, ReplacementFile& file, IDownloadProgress* progress)
      : url_(url), file_(file), progress_(progress) {}

  void Begin(int32_t status, int64_t declared_length) override {
    if (status < 200 || status > 299) {
      throw SystemError("Ошибка загрузки " + url_ + ": сервер ответил кодом " + std::to_string(status));
    }
    if (declared_length < 0) throw NoLengthError();
    if (progress_ == nullptr) return;
    progress_->SetMax(declared_length);
    progress_->SetPosition(progress_->Min());
  }

  void Append(const uint8_t* data, size_t size) override {
    file_.Write(data, size);
    if (progress_ != nullptr) progress_->StepBy(static_cast<int64_t>(size));
  }

  // While waiting too, so the settings window stays responsive on a slow line.
  void Progress() override {
    if (progress_ != nullptr) {
      progress_->ProcessMessages();
    } else {
      BodySink::Progress();
    }
  }

 private:
  const std::string& url_;
  ReplacementFile& file_;
  IDownloadProgress* progress_;
};

// The request for `url`: a GET with the driver's agent name and the download's settings.
void FillRequest(const std::string& url, TransportRequest& request) {
  HttpUri uri;
  try {
    uri.Parse(url);
  } catch (const HttpError&) {
    throw SystemError("Неверный адрес загрузки: " + url);
  }
  if (uri.protocol != "https" && uri.protocol != "http") throw SystemError("Неверный адрес загрузки: " + url);
  request.secure = uri.protocol == "https";
  request.host = uri.host;
  request.port =
      uri.port.empty() ? (request.secure ? kSecurePort : kPlainPort) : static_cast<uint32_t>(std::stoul(uri.port));
  request.object = uri.path + uri.document + (uri.query.empty() ? "" : "?" + uri.query);
  request.method = "GET";
  request.header_lines = {std::string("User-Agent: ") + kDownloadAgent};
  request.settings = TransportSettings::ForDownloads(static_cast<size_t>(kMaxDownloadSize));
}

void WarnOfPlainHttp(const std::string& url) {
  TBaseLogger::Singleton()->Log(
      "Каталог загружается без шифрования и проверки подлинности (" + url +
          "): так велит переменная окружения HALCYRA_CATALOG_PLAIN_HTTP; подмену каталога в сети "
          "обнаружить нельзя",
      llWarning);
}

}  // namespace

void DownloadFile(const std::string& url, const std::string& fileName, IDownloadProgress* progress) {
  TransportRequest request;
  FillRequest(url, request);
  if (!request.secure) WarnOfPlainHttp(url);
  ReplacementFile file(fileName);
  FileSink sink(url, file, progress);
  TransportOutcome outcome = NewPlatformTransport()->Exchange(request, sink);
  if (outcome.callback_failure) std::rethrow_exception(outcome.callback_failure);
  if (outcome.error_code != 0) throw TextError(outcome.error_code, outcome.error_message);
  file.Commit();
}

}  // namespace halcyra
