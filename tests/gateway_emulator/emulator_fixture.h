#pragma once
// The emulator as a subprocess with keys made by libvesk (512 bits, for speed), and a point
// that signs its requests and verifies the replies the way a client must.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "libvesk/include/vesk.h"
#include "tests/support/running_emulator.h"
#include "tests/support/temp_folder.h"
#include "tools/gateway-emulator/wire_form.h"

namespace halcyra::emulator::testing {

inline constexpr char kSd[] = "5501";
inline constexpr char kAp[] = "7701";
inline constexpr char kOp[] = "42";
inline constexpr uint32_t kPointSerial = 310001;
inline constexpr uint32_t kGatewaySerial = 910001;

struct HttpResult {
  int status = -1;    // -1: no HTTP answer at all
  std::string error;  // the client's error when there was no answer
  std::string body;
  std::string content_length;     // header value, empty when absent
  std::string transfer_encoding;  // header value
};

struct Reply {
  HttpResult http;
  int verified = 1;      // Crypt_Verify's result with the gateway's key (1: not tried)
  MessageFields fields;  // lines between BEGIN and END, UTF-8
  bool has_begin = false;
  bool has_end = false;
  std::string Field(const std::string& name) const { return FieldValue(fields, name); }
};

class EmulatorProcess {
 public:
  // Starts the program with these extra arguments and waits for its ready file.
  explicit EmulatorProcess(const std::vector<std::string>& extra_args = {});
  ~EmulatorProcess();

  const nlohmann::json& ready() const { return emulator_->ready(); }
  int https_port() const { return emulator_->https_port(); }
  int http_port() const { return emulator_->http_port(); }
  const std::string& dir() const { return dir_; }
  bool Alive() { return emulator_->Alive(); }

  // Control interface.
  HttpResult Control(const std::string& method, const std::string& path, const std::string& body = "");
  void Fault(const std::string& fault_text);
  void ClearFaults();
  // A catalog file over HTTPS, as the driver fetches it, or over the plain-HTTP side.
  HttpResult Catalog(const std::string& path);
  HttpResult PlainCatalog(const std::string& path);

  // A base message: SD, AP, OP, DATE, SESSION, ACCEPT_KEYS, then `more`.
  MessageFields Message(const std::string& session, const MessageFields& more = {}) const;
  // Signs the fields as the point (or with `key`) and posts them; the reply is verified.
  Reply Post(const std::string& path, const MessageFields& fields, const CryptKeyHandle* key = nullptr,
             int read_timeout_seconds = 20);
  // Signs a text (CP1251) as the point and posts it.
  Reply PostText(const std::string& path, const std::string& cp1251, const CryptKeyHandle* key = nullptr,
                 int read_timeout_seconds = 20);
  // Posts a raw body.
  HttpResult PostRaw(const std::string& path, const std::string& body, const std::string& content_type,
                     int read_timeout_seconds = 20, bool trust_certificate = true);
  // Reads a signed reply the way the driver does.
  Reply ReadReply(HttpResult http);

  std::vector<nlohmann::json> LogLines() const;
  static std::string NewSession();

 private:
  test::TempFolder folder_;
  std::string dir_ = folder_.path().string();
  std::optional<test::RunningEmulator> emulator_;
  CryptKeyHandle point_secret_{};
  CryptKeyHandle gateway_public_{};
};

// Signs a text with a key into a signed document (CP1251).
std::string SignText(const std::string& cp1251, const CryptKeyHandle& key);

}  // namespace halcyra::emulator::testing
