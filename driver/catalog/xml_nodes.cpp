#include "driver/catalog/xml_nodes.h"

namespace halcyra {

std::string_view TrimXmlSpace(std::string_view text) {
  constexpr std::string_view kXmlSpace = " \t\r\n";
  size_t first = text.find_first_not_of(kXmlSpace);
  if (first == std::string_view::npos) return {};
  // The last position is inclusive, hence the + 1: for "\n 42 " first is 2 and the last digit is
  // at 3, so the length is 2.
  return text.substr(first, text.find_last_not_of(kXmlSpace) - first + 1);
}

std::string_view AttrView(const pugi::xml_node& element, const char* name) { return element.attribute(name).value(); }

void AppendTextChild(pugi::xml_node parent, const char* name, std::string_view text) {
  pugi::xml_node child = parent.append_child(name);
  if (!text.empty()) child.text().set(text.data(), text.size());
}

void AppendAttr(pugi::xml_node element, const char* name, std::string_view value) {
  element.append_attribute(name).set_value(value.data(), value.size());
}

TParam ReadParamAttrs(const pugi::xml_node& element) {
  const auto [key, value] = FirstAttributeValues(element, std::array{"name", "value"});
  return TParam{std::string(key), std::string(value)};
}

void AppendParamChild(pugi::xml_node parent, const char* name, const TParam& param) {
  pugi::xml_node child = parent.append_child(name);
  AppendAttr(child, "name", param.Key);
  AppendAttr(child, "value", param.Value);
}

}  // namespace halcyra
