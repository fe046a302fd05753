/*
 * Fills the developer fields of a caller's record with fixed values and leaves its other members
 * as they were.
 */
#include "driver/device/developer_info.h"

namespace halcyra {

void FillDeveloperInfo(TDeviceInfoStruct& Info) {
  Info.DeveloperName = "Проект Halcyra";
  Info.CI_email = "support@halcyra.example";
  Info.CI_www = "https://halcyra.example";
  Info.CI_Phones = "+7 (000) 000-00-00";
  Info.CI_address = "Россия";
}

}  // namespace halcyra
