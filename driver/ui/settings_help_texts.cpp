#include "driver/ui/settings_help_texts.h"

namespace halcyra::ui {

std::string SettingsHelpText(int ID) {
  switch (ID) {
    case 1000:
      return "Дополнительные функции: \r\n - Установка параметров в значегие по умолчанию\r\n"
             " - Тест работоспособности устройства\r\n - Отображение полного списка настроек\r\n - Справка";
    case 1001: return "Сохранить настройки и закрыть окно";
    case 1002: return "Закрыть окно без сохранения настроек";
    case 1003: return "Настройка параметров и подробная информация о драйвере";
    default: return {};
  }
}

}  // namespace halcyra::ui
