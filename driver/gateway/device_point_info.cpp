// The access point's own details, asked of the gateway at every switch-on.
#include "driver/gateway/device.h"
#include "driver/gateway/device_guard.h"
#include "driver/gateway/gateway_hosts.h"
#include "driver/gateway/gateway_texts.h"

namespace halcyra {

bool TDevice::RequestPointInfo() {
  Clear();
  // The error check is put off, since CheckReplyError treats a reply without an ERROR field as
  // failed. It runs below only when the lines don't read as point information.
  if (!SendMessage(PointInfoUrl(FTestMode), false)) return false;
  return Guarded([&] {
    std::string xml;
    for (const std::string& line : FReplyFields.Lines()) {
      if (!xml.empty()) xml += "\r\n";
      xml += line;
    }
    if (ReadPointInfo(xml, FPointInfo) == PointInfoXml::Read) return true;
    if (!CheckReplyError()) return false;
    // Reached when ERROR is 0 but the details are unreadable; Guarded turns this into false.
    throw GatewayError(kBadReplyText);
  });
}

bool TDevice::GetPointInfo(std::string& AName, std::string& AAddress) {
  bool result = CheckEnabled() && RequestPointInfo();
  // The names are filled in on failure as well, from whatever FPointInfo holds then.
  AName = FPointInfo.PointName;
  AAddress = FPointInfo.PointAddress;
  return result;
}

}  // namespace halcyra
