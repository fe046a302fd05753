#pragma once
// Small reading and writing helpers shared by the catalog's element readers and writers.
#include <pugixml.hpp>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "driver/catalog/params.h"

namespace halcyra {

// Without the XML white space (blank, tab, CR, LF) around it: a pretty-printed file puts the
// numbers of its elements on lines of their own.
std::string_view TrimXmlSpace(std::string_view text);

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

// Whether the node's name is `wanted`, compared in line: the names are short and most differ at
// their first byte. The walk stops at the first difference, the end of either name included.
inline bool NameIs(const char* name, const char* wanted) {
  while (*wanted != '\0' && *name == *wanted) {
    ++name;
    ++wanted;
  }
  return *name == *wanted;
}

// The first child of each of `names`, found in one pass over the children; a null node for a
// name none has. Each value is read from the first element of its name, as child(name) finds it.
template <size_t N>
std::array<pugi::xml_node, N> FirstChildrenNamed(const pugi::xml_node& parent,
                                                 const std::array<const char*, N>& names) {
  std::array<pugi::xml_node, N> found{};
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    const char* name = child.name();  // empty for text
    for (size_t i = 0; i < N; ++i) {
      if (!found[i] && NameIs(name, names[i])) {
        found[i] = child;
        break;
      }
    }
  }
  return found;
}

// The values of the first attribute of each of `names`, found in one pass; empty for a name the
// element does not carry.
template <size_t N>
std::array<std::string_view, N> FirstAttributeValues(const pugi::xml_node& element,
                                                     const std::array<const char*, N>& names) {
  std::array<std::string_view, N> values{};
  std::array<bool, N> found{};
  for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
    const char* name = attribute.name();
    for (size_t i = 0; i < N; ++i) {
      if (!found[i] && NameIs(name, names[i])) {
        found[i] = true;
        values[i] = attribute.value();
        break;
      }
    }
  }
  return values;
}

// The text of an element: its first text or CDATA child, or what the in-place parse put in the
// element itself; empty for a null node. The view stays valid while the document lives.
inline std::string_view TextView(const pugi::xml_node& element) { return element.text().get(); }

// Calls `visit` for every child element, skipping text, comments and the like.
template <typename Visit>
void ForEachChildElement(const pugi::xml_node& parent, Visit&& visit) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element) visit(child);
  }
}

inline size_t CountChildElements(const pugi::xml_node& parent) {
  size_t count = 0;
  ForEachChildElement(parent, [&count](const pugi::xml_node&) { ++count; });
  return count;
}

// The children of that name, in order, as children(name) walks them.
template <typename Visit>
void ForEachChildNamed(const pugi::xml_node& parent, const char* name, Visit&& visit) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (NameIs(child.name(), name)) visit(child);
  }
}

inline size_t CountChildrenNamed(const pugi::xml_node& parent, const char* name) {
  size_t count = 0;
  ForEachChildNamed(parent, name, [&count](const pugi::xml_node&) { ++count; });
  return count;
}

}  // namespace halcyra
