/*
 * Turns the number an exchange ended with into a sentence for the user, by lookup in two constant
 * tables. A refused certificate is looked up first by its verification result, which names the
 * cause; other codes, and verification results without a row, go to the table of libcurl codes,
 * and a code without a row there gets one general sentence. The transport asks for this text last,
 * after a callback's own reason, the body limit and the clock's verdict have had their turn.
 * Nothing here keeps state, so calls do not depend on one another.
 */
#include "driver/http/curl_failure_text.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include "driver/support/code_text_table.h"

namespace halcyra {
namespace {

// Every result an HTTP(S) exchange can end with; the rest of libcurl's codes belong to
// protocols the exchange never enables and share the general text.
constexpr CodeText kCurlTexts[] = {
    {CURLE_UNSUPPORTED_PROTOCOL, "Протокол адреса не поддерживается"},
    {CURLE_FAILED_INIT, "Не удалось подготовить соединение с сервером"},
    {CURLE_URL_MALFORMAT, "Неверный адрес сервера"},
    {CURLE_NOT_BUILT_IN, "Библиотека HTTP собрана без нужной возможности"},
    {CURLE_COULDNT_RESOLVE_PROXY, "Не найден прокси-сервер (проверьте имя прокси-сервера)"},
    {CURLE_COULDNT_RESOLVE_HOST, "Сервер не найден (проверьте адрес сервера и настройки DNS)"},
    {CURLE_COULDNT_CONNECT, "Не удалось подключиться к серверу (соединение отклонено или сервер недоступен)"},
    {CURLE_WEIRD_SERVER_REPLY, "Сервер ответил не по протоколу HTTP"},
    {CURLE_HTTP2, "Ошибка протокола HTTP/2"},
    {CURLE_PARTIAL_FILE, "Ответ сервера получен не полностью"},
    {CURLE_WRITE_ERROR, "Не удалось сохранить ответ сервера"},
    {CURLE_READ_ERROR, "Не удалось прочитать данные запроса"},
    {CURLE_OUT_OF_MEMORY, "Недостаточно памяти для обмена с сервером"},
    {CURLE_OPERATION_TIMEDOUT, "Истекло время ожидания ответа сервера"},
    {CURLE_RANGE_ERROR, "Сервер не поддерживает запрос части данных"},
    {CURLE_SSL_CONNECT_ERROR, "Не удалось установить защищённое соединение с сервером (ошибка TLS)"},
    {CURLE_ABORTED_BY_CALLBACK, "Обмен с сервером прерван"},
    {CURLE_BAD_FUNCTION_ARGUMENT, "Неверный параметр библиотеки HTTP"},
    {CURLE_INTERFACE_FAILED, "Не удалось выбрать сетевой интерфейс"},
    {CURLE_TOO_MANY_REDIRECTS, "Слишком много перенаправлений"},
    {CURLE_GOT_NOTHING, "Сервер закрыл соединение, ничего не ответив"},
    {CURLE_SSL_ENGINE_NOTFOUND, "Не найден модуль шифрования TLS"},
    {CURLE_SSL_ENGINE_SETFAILED, "Не удалось выбрать модуль шифрования TLS"},
    {CURLE_SEND_ERROR, "Соединение с сервером прервано при отправке запроса"},
    {CURLE_RECV_ERROR, "Соединение с сервером прервано при получении ответа"},
    {CURLE_SSL_CERTPROBLEM, "Ошибка клиентского сертификата"},
    {CURLE_SSL_CIPHER, "Не удалось согласовать шифр TLS с сервером"},
    {CURLE_PEER_FAILED_VERIFICATION, "Сертификат сервера не прошёл проверку"},
    {CURLE_BAD_CONTENT_ENCODING, "Неизвестное сжатие ответа сервера"},
    {CURLE_FILESIZE_EXCEEDED, "Ответ сервера превышает допустимый размер"},
    {CURLE_SEND_FAIL_REWIND, "Не удалось повторно отправить запрос"},
    {CURLE_SSL_ENGINE_INITFAILED, "Не удалось запустить модуль шифрования TLS"},
    {CURLE_LOGIN_DENIED, "Сервер отклонил имя пользователя или пароль"},
    {CURLE_SSL_CACERT_BADFILE, "Не удалось прочитать файл доверенных сертификатов"},
    {CURLE_SSL_SHUTDOWN_FAILED, "Ошибка при закрытии защищённого соединения"},
    {CURLE_AGAIN, "Сокет не готов к обмену, повторите попытку"},
    {CURLE_SSL_CRL_BADFILE, "Не удалось прочитать список отозванных сертификатов"},
    {CURLE_SSL_ISSUER_ERROR, "Сертификат сервера выдан не тем центром сертификации"},
    {CURLE_CHUNK_FAILED, "Ошибка обработки части ответа"},
    {CURLE_SSL_PINNEDPUBKEYNOTMATCH, "Открытый ключ сервера не совпадает с ожидаемым"},
    {CURLE_SSL_INVALIDCERTSTATUS, "Не удалось проверить статус сертификата сервера"},
    {CURLE_HTTP2_STREAM, "Ошибка потока HTTP/2"},
    {CURLE_AUTH_ERROR, "Ошибка проверки подлинности на сервере"},
    {CURLE_HTTP3, "Ошибка протокола HTTP/3"},
    {CURLE_PROXY, "Ошибка прокси-сервера"},
    {CURLE_SSL_CLIENTCERT, "Сервер требует клиентский сертификат"},
    {CURLE_UNRECOVERABLE_POLL, "Неустранимая ошибка ожидания сокета"},
};

// What a refused certificate lacks, by OpenSSL's verification result. A chain that failed leaves
// its own result; libcurl's own check of the name comes after a chain that passed and leaves the
// result as it stood before the handshake (X509_V_OK, or the "unspecified" libcurl starts with).
constexpr CodeText kCertificateTexts[] = {
    {X509_V_OK, "Сертификат сервера выдан на другое имя"},
    {X509_V_ERR_UNSPECIFIED, "Сертификат сервера выдан на другое имя"},
    {X509_V_ERR_HOSTNAME_MISMATCH, "Сертификат сервера выдан на другое имя"},
    {X509_V_ERR_IP_ADDRESS_MISMATCH, "Сертификат сервера выдан на другое имя"},
    {X509_V_ERR_CERT_HAS_EXPIRED, "Срок действия сертификата сервера истёк"},
    {X509_V_ERR_CERT_NOT_YET_VALID, "Срок действия сертификата сервера ещё не начался"},
    {X509_V_ERR_CERT_REVOKED, "Сертификат сервера отозван"},
    {X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, "Сертификат сервера не заверен доверенным центром сертификации"},
    {X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN, "Сертификат сервера не заверен доверенным центром сертификации"},
    {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, "Сертификат сервера не заверен доверенным центром сертификации"},
    {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT, "Сертификат сервера не заверен доверенным центром сертификации"},
    {X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE, "Сертификат сервера не заверен доверенным центром сертификации"},
    {X509_V_ERR_CERT_UNTRUSTED, "Сертификат сервера не заверен доверенным центром сертификации"},
};

// Reached only by codes inside libcurl's range that have no row above, such as
// CURLE_TFTP_NOTFOUND. A code added to the table stops using it without a change to the lookup.
constexpr const char* kGeneralText = "Ошибка обмена с сервером";

}  // namespace

std::string CurlFailureText(int code, long verify_result) {
  // CURLE_OK is 0, so negative numbers leave here together with success. CURL_LAST comes from the
  // header this was compiled with: a code that only a newer library knows counts as out of range
  // and yields an empty text, not the general one.
  if (code <= CURLE_OK || code >= CURL_LAST) return {};
  // The verification result is consulted for this one code, because for other failures it does not
  // tell why the exchange ended. The two numberings also overlap, so the tables must stay apart:
  // 23 is CURLE_WRITE_ERROR in one and X509_V_ERR_CERT_REVOKED in the other.
  if (code == CURLE_PEER_FAILED_VERIFICATION) {
    // A result without a row is no error: control falls through to the libcurl table, whose row
    // for CURLE_PEER_FAILED_VERIFICATION says just that the certificate did not pass. A new
    // certificate cause therefore needs only a row in kCertificateTexts.
    if (const char* text = FindCodeText(kCertificateTexts, verify_result)) {
      return text;
    }
  }
  const char* text = FindCodeText(kCurlTexts, code);
  // The null test has to come before the conversion to std::string, which must not be given a null
  // pointer. From here on the text is never empty, so an empty result means that the code was
  // refused by the range check.
  return text != nullptr ? text : kGeneralText;
}

}  // namespace halcyra
