#pragma once
// Identification of a driver as the host and the settings window see it.
#include <cstdint>
#include <string>

namespace halcyra {

struct TDeviceInfoStruct {
  std::string TypeName = "Unknown";
  std::string ModelID;
  std::string ModelName;
  int32_t MajorVersion = 0;
  int32_t MinorVersion = 0;
  int32_t BuildVersion = 0;
  std::string ProcessorName;
  int32_t ProcessorType = 1;
  bool IsSettingsDlgExist = false;
  std::string Description;
  std::string DeveloperName;
  std::string CI_email;
  std::string CI_www;
  std::string CI_Phones;
  std::string CI_address;
  std::string DriverURL;
  std::string DriverDescription;
};

// Four lines "caption:<TAB>value<CR><LF>" for e-mail, web, phones and address.
std::string ContactsText(const TDeviceInfoStruct& info);
// "major.minor.build".
std::string VersionText(const TDeviceInfoStruct& info);

}  // namespace halcyra
