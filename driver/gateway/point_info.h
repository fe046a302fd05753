#pragma once
// The access point's own details as the gateway reports them, and their reading from the XML
// the point-information reply carries.
#include <string>
#include <string_view>

namespace halcyra {

struct TPointInfo {
  std::string DealerID;
  std::string DealerName;
  std::string DealerAddress;
  std::string DealerPhone;
  std::string DealerInn;
  std::string DealerContract;
  std::string PointId;
  std::string PointName;
  std::string PointAddress;
  // Flag characters: "1" at position n allows the providers numbered n. Digits only in practice,
  // so the 8-bit and the UTF-8 forms are the same bytes.
  std::string PointAccessString;
  std::string UserId;
  std::string UserName;

  friend bool operator==(const TPointInfo&, const TPointInfo&) = default;
};

enum class PointInfoXml { NotXml, Read };

// Reads `xml` (UTF-8). NotXml when it is no well-formed document with a root element; Read with
// `info` filled otherwise. Raises GatewayError "Отсутствует описание точки доступа" when the
// root lacks `dealer`, `point` or `user`; `info` is then unchanged.
PointInfoXml ReadPointInfo(std::string_view xml, TPointInfo& info);

}  // namespace halcyra
