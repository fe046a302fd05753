/*
 * Turns a result code of the signing library into a success flag and a text for the host. Zero and
 * positive codes share one text, known errors are looked up in a table by their negated code, and
 * anything lower gets a text with the number in it.
 */
#include <vesk.h>
#include <iterator>
#include <string>

#include "driver/signing/crypt_library.h"

namespace halcyra {
namespace {

// Texts of the library's codes CRYPT_ERR_ARGS (-1) to CRYPT_ERR_DECRYPT (-26), in code order.
constexpr const char* kErrorTexts[] = {
    "Ошибка в аргументах",
    "Ошибка выделения памяти",
    "Неверный формат документа",
    "Документ прочитан не до конца",
    "Ошибка во внутренней структуре документа",
    "Неизвестный алгоритм шифрования",
    "Длина ключа не соответствует длине подписи",
    "Неверная кодовая фраза закрытого ключа",
    "Неверный тип документа",
    "Ошибка ASCII кодирования документа",
    "Ошибка ASCII декодирования документа",
    "Неизвестный тип криптосредства",
    "Криптосредство не готово",
    "Вызов не поддерживается криптосредством",
    "Файл не найден",
    "Ошибка чтения файла",
    "Ключ не может быть использован",
    "Ошибка формирования подписи",
    "Открытый ключ с таким серийным номером отсутствует",
    "Подпись не соответствует содержимому документа",
    "Ошибка создания файла",
    "Ошибка записи в файл",
    "Неверный формат карточки ключа",
    "Ошибка генерации ключей",
    "Ошибка шифрования",
    "Ошибка дешифрации",
};
// Ties the table's length to the lowest known code, so a text added or dropped alone stops the
// build; the order is not checked.
static_assert(std::size(kErrorTexts) == -CRYPT_ERR_DECRYPT);

}  // namespace

bool CheckCryptResult(int code, std::string& text) {
  text.clear();
  if (code >= CRYPT_OK) {
    text = "Ошибок нет";
    return true;
  }
  if (code >= CRYPT_ERR_DECRYPT) {
    // Code -1 reads index 0 and -26 reads index 25, the last; -27 already takes the other branch.
    text = kErrorTexts[-code - 1];
  } else {
    // The word is misspelt in the texts hosts already know; kept as it is.
    text = "Низвестная ошибка (" + std::to_string(code) + ")";
  }
  return false;
}

}  // namespace halcyra
