/*
 * Passes result codes through CheckCryptResult and compares both the returned flag and the text it
 * leaves in the string argument. Zero and positive codes are successes that share one text, and
 * negative codes are failures. A failure code without a text of its own gets a general message
 * with its number in brackets.
 */
#include <gtest/gtest.h>
#include <vesk.h>

#include <string>

#include "driver/signing/crypt_library.h"

namespace halcyra {
namespace {

// A named constant may still fall into the general message: CRYPT_ERR_NO_SIGNER is expected to
// print as -27. INT32_MIN covers the end of the range, where negating the number to print its
// digits would overflow an int.
TEST(CheckCryptResult, SuccessAndEveryErrorText) {
  struct Case {
    int code;
    bool success;
    const char* text;
  } cases[] = {
      {0, true, "Ошибок нет"},
      {812, true, "Ошибок нет"},
      {CRYPT_ERR_ARGS, false, "Ошибка в аргументах"},
      {CRYPT_ERR_MEMORY, false, "Ошибка выделения памяти"},
      {CRYPT_ERR_FORMAT, false, "Неверный формат документа"},
      {CRYPT_ERR_TRUNCATED, false, "Документ прочитан не до конца"},
      {CRYPT_ERR_STRUCTURE, false, "Ошибка во внутренней структуре документа"},
      {CRYPT_ERR_ALGORITHM, false, "Неизвестный алгоритм шифрования"},
      {CRYPT_ERR_LENGTH, false, "Длина ключа не соответствует длине подписи"},
      {CRYPT_ERR_PASSPHRASE, false, "Неверная кодовая фраза закрытого ключа"},
      {CRYPT_ERR_DOC_TYPE, false, "Неверный тип документа"},
      {CRYPT_ERR_DECODE, false, "Ошибка ASCII кодирования документа"},
      {CRYPT_ERR_ENCODE, false, "Ошибка ASCII декодирования документа"},
      {CRYPT_ERR_ENGINE_TYPE, false, "Неизвестный тип криптосредства"},
      {CRYPT_ERR_ENGINE_NOT_READY, false, "Криптосредство не готово"},
      {CRYPT_ERR_UNSUPPORTED, false, "Вызов не поддерживается криптосредством"},
      {CRYPT_ERR_FILE_NOT_FOUND, false, "Файл не найден"},
      {CRYPT_ERR_FILE_READ, false, "Ошибка чтения файла"},
      {CRYPT_ERR_KEY_UNUSABLE, false, "Ключ не может быть использован"},
      {CRYPT_ERR_SIGN, false, "Ошибка формирования подписи"},
      {CRYPT_ERR_KEY_NOT_FOUND, false, "Открытый ключ с таким серийным номером отсутствует"},
      {CRYPT_ERR_BAD_SIGNATURE, false, "Подпись не соответствует содержимому документа"},
      {CRYPT_ERR_FILE_CREATE, false, "Ошибка создания файла"},
      {CRYPT_ERR_FILE_WRITE, false, "Ошибка записи в файл"},
      {CRYPT_ERR_KEY_CARD, false, "Неверный формат карточки ключа"},
      {CRYPT_ERR_KEYGEN, false, "Ошибка генерации ключей"},
      {CRYPT_ERR_ENCRYPT, false, "Ошибка шифрования"},
      {CRYPT_ERR_DECRYPT, false, "Ошибка дешифрации"},
      {CRYPT_ERR_NO_SIGNER, false, "Низвестная ошибка (-27)"},
      {-100, false, "Низвестная ошибка (-100)"},
      {INT32_MIN, false, "Низвестная ошибка (-2147483648)"},
  };
  for (const Case& c : cases) {
    // Starts with old content, so a call that leaves the string alone or appends to it fails, on
    // the success rows as well.
    std::string text = "previous description";
    // The code is added to the failure message because the loop's rows share one source line.
    EXPECT_EQ(CheckCryptResult(c.code, text), c.success) << c.code;
    EXPECT_EQ(text, c.text) << c.code;
  }
}

}  // namespace
}  // namespace halcyra
