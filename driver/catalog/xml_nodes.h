#pragma once
// Small reading and writing helpers shared by the catalog's element readers and writers.
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "driver/catalog/params.h"

namespace halcyra {

// Text of the first child element of that name; empty when there is none. The views stay
// valid while the document lives.
std::string_view ChildView(const pugi::xml_node& parent, const char* name);
inline std::string ChildText(const pugi::xml_node& parent, const char* name) {
  return std::string(ChildView(parent, name));
}

// Without the XML white space (blank, tab, CR, LF) around it: a pretty-printed file puts the
// numbers of its elements on lines of their own.
std::string_view TrimXmlSpace(std::string_view text);
inline std::string_view ChildNumberView(const pugi::xml_node& parent, const char* name) {
  return TrimXmlSpace(ChildView(parent, name));
}

std::string_view AttrView(const pugi::xml_node& element, const char* name);
inline std::string AttrText(const pugi::xml_node& element, const char* name) {
  return std::string(AttrView(element, name));
}

// Appends <name>text</name>; an empty text gives an empty element.
void AppendTextChild(pugi::xml_node parent, const char* name, std::string_view text);

void AppendAttr(pugi::xml_node element, const char* name, std::string_view value);

// A pair held in the attributes `name` and `value`.
TParam ReadParamAttrs(const pugi::xml_node& element);
void AppendParamChild(pugi::xml_node parent, const char* name, const TParam& param);

// Calls `visit` for every child element, skipping text, comments and the like.
template <typename Visit>
void ForEachChildElement(const pugi::xml_node& parent, Visit&& visit) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element) visit(child);
  }
}

}  // namespace halcyra
