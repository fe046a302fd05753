// The Russian texts of the exchange's failures: every libcurl result the transport can end with,
// the refused certificates by what is wrong with them, and failed HTTP replies.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <string>

#include "driver/http/curl_failure_text.h"
#include "driver/http/http_client.h"
#include "driver/http/http_status_text.h"
#include "tests/support/case_name.h"

namespace halcyra {
namespace {

// Latin letters a cashier would read as English: anything but the names of protocols.
bool HasEnglish(std::string text) {
  for (const char* name : {"HTTP/2", "HTTP/3", "HTTP", "TLS", "DNS"}) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name)) {
      text.erase(at, std::string(name).size());
    }
  }
  return std::any_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

struct CurlCase {
  const char* name;
  int code;
  long verify_result;
  const char* text;  // with the code, as the host reads it
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const CurlCase& c, std::ostream* os) { *os << c.name; }

class CurlFailureTextTest : public ::testing::TestWithParam<CurlCase> {};

TEST_P(CurlFailureTextTest, TheHostReadsRussianWithTheCode) {
  const CurlCase& c = GetParam();
  EXPECT_EQ(THttpClient::InternetErrorText(c.code, CurlFailureText(c.code, c.verify_result)), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Results, CurlFailureTextTest,
    ::testing::Values(
        CurlCase{"TimedOut", CURLE_OPERATION_TIMEDOUT, 0, "Истекло время ожидания ответа сервера (код ошибки=28)"},
        CurlCase{"Refused", CURLE_COULDNT_CONNECT, 0,
                 "Не удалось подключиться к серверу (соединение отклонено или сервер недоступен) (код ошибки=7)"},
        CurlCase{"HostNotFound", CURLE_COULDNT_RESOLVE_HOST, 0,
                 "Сервер не найден (проверьте адрес сервера и настройки DNS) (код ошибки=6)"},
        CurlCase{"ProxyNotFound", CURLE_COULDNT_RESOLVE_PROXY, 0,
                 "Не найден прокси-сервер (проверьте имя прокси-сервера) (код ошибки=5)"},
        CurlCase{"ProxyHandshake", CURLE_PROXY, 0, "Ошибка прокси-сервера (код ошибки=97)"},
        CurlCase{"TlsHandshake", CURLE_SSL_CONNECT_ERROR, 0,
                 "Не удалось установить защищённое соединение с сервером (ошибка TLS) (код ошибки=35)"},
        CurlCase{"NotTrusted", CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT,
                 "Сертификат сервера не заверен доверенным центром сертификации (код ошибки=60)"},
        CurlCase{"IssuerUnknown", CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY,
                 "Сертификат сервера не заверен доверенным центром сертификации (код ошибки=60)"},
        CurlCase{"NameMismatch", CURLE_PEER_FAILED_VERIFICATION, X509_V_OK,
                 "Сертификат сервера выдан на другое имя (код ошибки=60)"},
        CurlCase{"NameCheckedByLibcurl", CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_UNSPECIFIED,
                 "Сертификат сервера выдан на другое имя (код ошибки=60)"},
        CurlCase{"HostnameMismatch", CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_HOSTNAME_MISMATCH,
                 "Сертификат сервера выдан на другое имя (код ошибки=60)"},
        CurlCase{"Expired", CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_HAS_EXPIRED,
                 "Срок действия сертификата сервера истёк (код ошибки=60)"},
        CurlCase{"NotYetValid", CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_NOT_YET_VALID,
                 "Срок действия сертификата сервера ещё не начался (код ошибки=60)"},
        CurlCase{"Revoked", CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_REVOKED,
                 "Сертификат сервера отозван (код ошибки=60)"},
        CurlCase{"OtherCertificateFault", CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_SIGNATURE_FAILURE,
                 "Сертификат сервера не прошёл проверку (код ошибки=60)"},
        CurlCase{"ResetWhileReceiving", CURLE_RECV_ERROR, 0,
                 "Соединение с сервером прервано при получении ответа (код ошибки=56)"},
        CurlCase{"ResetWhileSending", CURLE_SEND_ERROR, 0,
                 "Соединение с сервером прервано при отправке запроса (код ошибки=55)"},
        CurlCase{"ClosedWithoutAnswer", CURLE_GOT_NOTHING, 0,
                 "Сервер закрыл соединение, ничего не ответив (код ошибки=52)"},
        CurlCase{"Truncated", CURLE_PARTIAL_FILE, 0, "Ответ сервера получен не полностью (код ошибки=18)"},
        CurlCase{"NotHttp", CURLE_WEIRD_SERVER_REPLY, 0, "Сервер ответил не по протоколу HTTP (код ошибки=8)"},
        CurlCase{"DeclaredBodyOverCap", CURLE_FILESIZE_EXCEEDED, 0,
                 "Ответ сервера превышает допустимый размер (код ошибки=63)"},
        CurlCase{"SinkRefused", CURLE_WRITE_ERROR, 0, "Не удалось сохранить ответ сервера (код ошибки=23)"},
        CurlCase{"TrustFileUnreadable", CURLE_SSL_CACERT_BADFILE, 0,
                 "Не удалось прочитать файл доверенных сертификатов (код ошибки=77)"},
        CurlCase{"NoMemory", CURLE_OUT_OF_MEMORY, 0, "Недостаточно памяти для обмена с сервером (код ошибки=27)"},
        CurlCase{"NotBuiltIn", CURLE_NOT_BUILT_IN, 0, "Библиотека HTTP собрана без нужной возможности (код ошибки=4)"},
        CurlCase{"NoInit", CURLE_FAILED_INIT, 0, "Не удалось подготовить соединение с сервером (код ошибки=2)"},
        CurlCase{"BadUrl", CURLE_URL_MALFORMAT, 0, "Неверный адрес сервера (код ошибки=3)"},
        CurlCase{"ClientCertificateAsked", CURLE_SSL_CLIENTCERT, 0,
                 "Сервер требует клиентский сертификат (код ошибки=98)"},
        CurlCase{"ProtocolNotEnabled", CURLE_FTP_ACCEPT_FAILED, 0, "Ошибка обмена с сервером (код ошибки=10)"},
        CurlCase{"NoCodeNoText", 99999, 0, " (код ошибки=99999)"}),
    halcyra::test::ByCaseName());

TEST(CurlFailureText, EveryLibcurlResultIsRussian) {
  for (int code = CURLE_OK + 1; code < CURL_LAST; ++code) {
    const std::string text = CurlFailureText(code);
    EXPECT_FALSE(text.empty()) << code;
    EXPECT_FALSE(HasEnglish(text)) << code << ": " << text;
  }
  EXPECT_EQ(CurlFailureText(CURLE_OK), "");
}

TEST(CurlFailureText, TheTransportSpeaksTheTable) {
  EXPECT_EQ(TransportErrorMessage(CURLE_OPERATION_TIMEDOUT), CurlFailureText(CURLE_OPERATION_TIMEDOUT));
  EXPECT_EQ(TransportErrorMessage(CURL_LAST), "");
}

struct StatusCase {
  int32_t status;
  const char* text;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.status; }

class HttpStatusTextTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(HttpStatusTextTest, RussianWithTheStatusNumber) {
  EXPECT_EQ(HttpStatusFailureText(GetParam().status), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, HttpStatusTextTest,
    ::testing::Values(StatusCase{301, "Адрес сервера перенесён навсегда (код ответа HTTP=301)"},
                      StatusCase{400, "Сервер отклонил неверный запрос (код ответа HTTP=400)"},
                      StatusCase{403, "Доступ к ресурсу сервера запрещён (код ответа HTTP=403)"},
                      StatusCase{404, "Ресурс на сервере не найден (код ответа HTTP=404)"},
                      StatusCase{407, "Прокси-сервер требует проверки подлинности (код ответа HTTP=407)"},
                      StatusCase{413, "Запрос слишком велик для сервера (код ответа HTTP=413)"},
                      StatusCase{429, "Слишком много запросов к серверу (код ответа HTTP=429)"},
                      StatusCase{500, "Внутренняя ошибка сервера (код ответа HTTP=500)"},
                      StatusCase{502, "Ошибка шлюза: вышестоящий сервер ответил неверно (код ответа HTTP=502)"},
                      StatusCase{503, "Сервис временно недоступен (код ответа HTTP=503)"},
                      StatusCase{504, "Шлюз не дождался ответа вышестоящего сервера (код ответа HTTP=504)"},
                      StatusCase{399, "Сервер перенаправляет запрос (код ответа HTTP=399)"},
                      StatusCase{418, "Сервер отклонил запрос (код ответа HTTP=418)"},
                      StatusCase{599, "Ошибка сервера (код ответа HTTP=599)"},
                      StatusCase{101, "Неожиданный ответ сервера (код ответа HTTP=101)"}),
    [](const auto& row) { return std::to_string(row.param.status); });

TEST(HttpStatusText, NoStatusReadsAsEnglish) {
  for (int32_t status = 100; status < 600; ++status) {
    const std::string text = HttpStatusFailureText(status);
    EXPECT_FALSE(HasEnglish(text)) << status << ": " << text;
  }
}

}  // namespace
}  // namespace halcyra
