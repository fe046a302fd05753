#include "driver/gateway/point_info.h"

#include <pugixml.hpp>

#include "driver/gateway/gateway_texts.h"

namespace halcyra {
namespace {

std::string Child(const pugi::xml_node& parent, const char* name) { return parent.child(name).text().get(); }

pugi::xml_node Required(const pugi::xml_node& root, const char* name) {
  pugi::xml_node node = root.child(name);
  if (!node) throw GatewayError(kNoPointInfoText);
  return node;
}

}  // namespace

PointInfoXml ReadPointInfo(std::string_view xml, TPointInfo& info) {
  pugi::xml_document document;
  pugi::xml_parse_result parsed =
      document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
  pugi::xml_node root = document.document_element();
  if (!parsed || !root) return PointInfoXml::NotXml;

  // The three sections are looked up before any field is read; a missing one raises GatewayError.
  pugi::xml_node dealer = Required(root, "dealer");
  pugi::xml_node point = Required(root, "point");
  pugi::xml_node user = Required(root, "user");
  // Filled separately and moved into info at the end, so an exception on the way leaves the
  // caller's copy as it was. The strings are copies and outlive the parsed document.
  TPointInfo read;
  read.DealerID = dealer.attribute("id").value();
  read.DealerName = Child(dealer, "name");
  read.DealerAddress = Child(dealer, "address");
  read.DealerPhone = Child(dealer, "phone");
  read.DealerInn = Child(dealer, "inn");
  read.DealerContract = Child(dealer, "contract");
  read.PointId = point.attribute("id").value();
  read.PointName = Child(point, "name");
  read.PointAddress = Child(point, "address");
  read.PointAccessString = Child(point, "access_string");
  read.UserId = user.attribute("id").value();
  read.UserName = Child(user, "name");
  info = std::move(read);
  return PointInfoXml::Read;
}

}  // namespace halcyra
