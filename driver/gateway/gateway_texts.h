#pragma once
// The gateway client's own texts, the gateway's error codes and the payment states, as the host
// is shown them.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace halcyra {

// A failure inside a gateway operation; its text becomes the last result description.
class GatewayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kNoErrorText = "Ошибок нет";
inline constexpr const char* kUnknownErrorText = "Низвестная ошибка";
inline constexpr const char* kNotEnabledText = "Устройство не включено";
inline constexpr const char* kNoKeysText = "Не найдены ключи";
inline constexpr const char* kSettingsIncompleteText = "Не заполнены параметры драйвера";
inline constexpr const char* kProviderNotFoundText = "Оператор не найден";
inline constexpr const char* kJsonErrorText = "Ошибка преобразования JSON";
inline constexpr const char* kBadReplyText = "Ошибка в ответе сервера";
inline constexpr const char* kNoPointInfoText = "Отсутствует описание точки доступа";
inline constexpr const char* kTemplateNotFoundText = "Шаблон не найден";
inline constexpr const char* kCurrencyText = "Руб.";
// An ERRMSG whose "%" is not followed by two hexadecimal digits.
inline constexpr const char* kBadEscapeText = "Неверная кодировка текста ошибки в ответе сервера";
// A signed request that no buffer the client allows can hold.
inline constexpr const char* kMessageTooLongText = "Подписанное сообщение слишком велико";

// A host's or customer's value that holds a control character; `field` names it.
std::string ControlCharacterText(std::string_view field);

// A template field whose key or value holds ":" or "|", the delimiters of the fields text.
std::string FieldSeparatorText(std::string_view field);

// The text of a failed access to a missing line of the reply, as the list reports it.
std::string ListIndexErrorText(int index);

// The text of the gateway's ERROR code; 0 is "Ошибок нет", every code without a text
// "Низвестная ошибка".
std::string GatewayErrorText(int32_t code);

// "Платеж проверен" (1), "Платеж проводится" (3), "Платеж проведен" (7); empty otherwise.
std::string PaymentStateText(int32_t status);

}  // namespace halcyra
