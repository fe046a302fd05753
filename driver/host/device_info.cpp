/*
 * Builds the display texts for a driver's contacts and version from its identification record.
 */
#include "driver/host/device_info.h"

namespace halcyra {

std::string ContactsText(const TDeviceInfoStruct& info) {
  // The pairs hold references to the record's strings; an empty field still gives its caption
  // line.
  const std::pair<const char*, const std::string&> lines[] = {
      {"E-mail", info.CI_email}, {"Web", info.CI_www}, {"Тел", info.CI_Phones}, {"Адрес", info.CI_address}};
  std::string text;
  for (const auto& [caption, value] : lines) text += std::string(caption) + ":\t" + value + "\r\n";
  return text;
}

std::string VersionText(const TDeviceInfoStruct& info) {
  return std::to_string(info.MajorVersion) + "." + std::to_string(info.MinorVersion) + "." +
         std::to_string(info.BuildVersion);
}

}  // namespace halcyra
