// The Russian texts of system errors and the form that names the file or folder.
#include "driver/support/errno_text.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "driver/support/file_status.h"
#include "driver/support/path_error_text.h"
#include "tests/support/case_name.h"

namespace halcyra {
namespace {

struct ErrnoCase {
  // Becomes the last part of the test's name through ByCaseName, so it must be unique in the table
  // and use only characters GoogleTest accepts there.
  const char* name;
  int code;
  const char* text;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const ErrnoCase& c, std::ostream* os) { *os << c.name; }

// Adds nothing to the base; it exists to give TEST_P a suite name and access to GetParam().
class ErrnoTextTest : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrnoTextTest, TheSystemSpeaksRussian) {
  EXPECT_EQ(ErrnoText(GetParam().code), GetParam().text);
  // Both functions must give the same text for a code, so each row is checked against the two of
  // them and they cannot drift apart unnoticed.
  EXPECT_EQ(SystemErrorText(GetParam().code), GetParam().text);
}

// Rows use the errno macros, not their numbers. The last row takes 4242, a code with no text of
// its own, to check the fallback that puts the number into the message.
INSTANTIATE_TEST_SUITE_P(Codes, ErrnoTextTest,
                         ::testing::Values(ErrnoCase{"NotFound", ENOENT, "Файл или папка не найдены"},
                                           ErrnoCase{"Denied", EACCES, "Отказано в доступе"},
                                           ErrnoCase{"NotPermitted", EPERM, "Операция не разрешена"},
                                           ErrnoCase{"Exists", EEXIST, "Файл уже существует"},
                                           ErrnoCase{"IsFolder", EISDIR, "Это папка, а не файл"},
                                           ErrnoCase{"NotFolder", ENOTDIR, "Это не папка"},
                                           ErrnoCase{"DiskFull", ENOSPC, "На диске нет места"},
                                           ErrnoCase{"ReadOnly", EROFS, "Файловая система доступна только для чтения"},
                                           ErrnoCase{"TooLarge", EFBIG, "Файл слишком велик"},
                                           ErrnoCase{"LinkLoop", ELOOP, "Слишком много уровней символических ссылок"},
                                           ErrnoCase{"NameTooLong", ENAMETOOLONG, "Слишком длинное имя файла"},
                                           ErrnoCase{"Busy", EBUSY, "Устройство или ресурс заняты"},
                                           ErrnoCase{"Io", EIO, "Ошибка ввода-вывода"},
                                           ErrnoCase{"Unknown", 4242, "Системная ошибка 4242"}),
                         halcyra::test::ByCaseName());

TEST(PathErrorText, NamesThePathThenTheReason) {
  // The error code is passed in, not read from errno, so the file need not exist or be opened. The
  // message joins the caller's phrase, the path in « » quotes, a colon, and the same text the
  // "NotFound" row expects for ENOENT.
  EXPECT_EQ(PathErrorText("Не удалось открыть файл", "/var/lib/st_halcyra/category.xml", ENOENT),
            "Не удалось открыть файл «/var/lib/st_halcyra/category.xml»: Файл или папка не найдены");
}

}  // namespace
}  // namespace halcyra
