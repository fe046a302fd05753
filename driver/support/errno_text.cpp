#include "driver/support/errno_text.h"

#include <cerrno>

#include "driver/support/code_text_table.h"

namespace halcyra {
namespace {

// The errors files, folders, locks and the module's own lookups can end with.
constexpr CodeText kErrnoTexts[] = {
    {EPERM, "Операция не разрешена"},
    {ENOENT, "Файл или папка не найдены"},
    {EIO, "Ошибка ввода-вывода"},
    {ENXIO, "Устройство не найдено"},
    {E2BIG, "Слишком длинный список аргументов"},
    {EBADF, "Неверный дескриптор файла"},
    {EAGAIN, "Ресурс временно недоступен"},
    {ENOMEM, "Недостаточно памяти"},
    {EACCES, "Отказано в доступе"},
    {EFAULT, "Неверный адрес"},
    {EBUSY, "Устройство или ресурс заняты"},
    {EEXIST, "Файл уже существует"},
    {EXDEV, "Перемещение между разными дисками невозможно"},
    {ENODEV, "Устройство не найдено"},
    {ENOTDIR, "Это не папка"},
    {EISDIR, "Это папка, а не файл"},
    {EINVAL, "Недопустимый аргумент"},
    {ENFILE, "Открыто слишком много файлов в системе"},
    {EMFILE, "Открыто слишком много файлов"},
    {ETXTBSY, "Файл занят"},
    {EFBIG, "Файл слишком велик"},
    {ENOSPC, "На диске нет места"},
    {ESPIPE, "Недопустимое позиционирование"},
    {EROFS, "Файловая система доступна только для чтения"},
    {EMLINK, "Слишком много ссылок"},
    {EPIPE, "Канал закрыт"},
    {ERANGE, "Результат вне допустимого диапазона"},
    {EDEADLK, "Обнаружена взаимная блокировка"},
    {ENAMETOOLONG, "Слишком длинное имя файла"},
    {ENOLCK, "Нет свободных блокировок"},
    {ENOSYS, "Функция не реализована"},
    {ENOTEMPTY, "Папка не пуста"},
    {ELOOP, "Слишком много уровней символических ссылок"},
    {EOVERFLOW, "Значение слишком велико для типа данных"},
    {ENOTSUP, "Операция не поддерживается"},
    {ETIMEDOUT, "Время ожидания истекло"},
    {EDQUOT, "Превышена дисковая квота"},
    {ESTALE, "Устаревший дескриптор сетевого файла"},
    {EINTR, "Вызов прерван"},
};

}  // namespace

std::string ErrnoText(int code) {
  if (const char* text = FindCodeText(kErrnoTexts, code)) return text;
  return "Системная ошибка " + std::to_string(code);
}

}  // namespace halcyra
