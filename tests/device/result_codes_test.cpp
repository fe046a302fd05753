/*
 * Checks the lookup from a numeric result code to its Russian text: listed codes give their table
 * text, unlisted ones share one fallback text, and a description passed by the caller replaces
 * either.
 */
#include "driver/host/result_codes/result_codes.h"

#include <gtest/gtest.h>

namespace halcyra {
namespace {

TEST(ResultCodes, TableTextsByCode) {
  struct Case {
    int32_t code;
    const char* text;
  };
  const Case cases[] = {
      {0, "Нет ошибок"},
      {70, "Устройство не включено"},
      {201, "Операция отменена пользователем"},
      {1003, "Команда не поддерживается устройством"},
      {1004, "Ошибка входных параметров команды"},
      {2001, "Буфер данных пуст"},
      {8001, "Буфер данных пуст"},
      {17001, "Услуга не найдена"},
      {99001, "Ошибок нет"},
      {99115,
       "Специфичная для данного класса устройств ошибка. Расширенная информация в дополнительном описании ошибки"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResultCodeText(c.code, ""), c.text) << c.code;
}

TEST(ResultCodes, UnlistedCodesFallBackToUnknownError) {
  for (int32_t code : {1001, 1021, 2000, 3016, 4009, 5000, 99101, 99116, -1, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(ResultCodeText(code, ""), "Неизвестная ошибка") << code;
  }
  // FindResultCodeText reports that a code is absent, where ResultCodeText puts the fallback in
  // its place. 3016 and 3017 are neighbours, so a search that settled for the nearest entry would
  // fail here.
  EXPECT_FALSE(FindResultCodeText(3016));
  EXPECT_TRUE(FindResultCodeText(3017));
}

TEST(ResultCodes, CallerDescriptionWinsEvenForSuccess) {
  EXPECT_EQ(ResultCodeText(0, "своё"), "своё");
  EXPECT_EQ(ResultCodeText(5000, "x"), "x");
}

}  // namespace
}  // namespace halcyra
