/*
 * Translates device type identifiers into Russian display names through a fixed table searched
 * from the top, falling back to the identifier itself.
 */
#include "driver/host/device_types.h"

#include <string_view>
#include <utility>

namespace halcyra {
namespace {

// Each pair is the identifier, then the display name. The views point at string literals, which
// have static storage, so the table needs no allocation and no construction at load time.
constexpr std::pair<std::string_view, std::string_view> kDeviceTypeNames[] = {
    {"Unknown", "Неизвестный тип"},
    {"Template", "Шаблон"},
    {"Scanner", "Сканер штрихкодов"},
    {"FiscalPrinter", "Фискальный регистратор"},
    {"EcrOnline", "ККТ с функцией передачи в ОФД"},
    {"AcquiringTerminal", "Эквайринг-терминал"},
    {"DataCollectionTerminal", "Терминал сбора данных"},
    {"LineDisplay", "Дисплей покупателя"},
    {"CardReader", "Считыватель карт"},
    {"Scale", "Электронные весы"},
    {"ServicePrinter", "Сервисный принтер"},
    {"AccessController", "Контроллер доступа"},
    {"LabelPrinter", "Принтер этикеток"},
    {"BiometricReader", "Биометрический считыватель"},
    {"ElectronicLocks", "Электронные замки"},
    {"SMSCommunicator", "СМС-коммуникатор"},
    {"EventLogger", "Регистратор событий"},
    {"TimePhasedServicesController", "Контроллер временных услуг"},
    {"CustomerFeedbackTerminal", "Терминал опроса клиентов"},
    {"BillValidator", "Купюроприемник"},
    {"CoffeeMachine", "Кофемашина"},
    {"ServiceTerminal", "Терминал услуг"},
    {"BloodPressureMonitor", "Тонометр"},
    {"AlcoTester", "Алкотестер"},
    {"VideoCamera", "Видеокамера"},
    {"LoyaltySystem", "Система лояльности"},
};

}  // namespace

std::string DeviceTypeName(const std::string& typeId) {
  // The comparison is exact: "Scale" gives "Электронные весы", while "scale" matches nothing and
  // comes back as "scale".
  for (const auto& [id, name] : kDeviceTypeNames) {
    if (id == typeId) return std::string(name);
  }
  return typeId;
}

}  // namespace halcyra
