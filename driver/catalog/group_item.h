#pragma once
// The category tree that groups providers for display. The root is a group with empty id and
// name whose children are the top-level categories.
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace halcyra {

enum class TGroupItemType { group = 0, element = 1 };

class TGroupItem {
 public:
  TGroupItem() = default;
  // An `operator` element is a provider reference; any other element is a group whose child
  // elements are read as its children.
  explicit TGroupItem(const pugi::xml_node& element) : TGroupItem(element, 0) {}

  // Replaces the children by the nodes of the group file. A file that cannot be opened raises
  // the file error, one of more nodes than kMaxCategoryNodes CatalogTooLargeError; anything else
  // raises XmlStructureError.
  void LoadFromFile(const std::string& fileName);
  // Replaces the children by the child elements of the document's root.
  void LoadFromXML(const pugi::xml_document& document);

  TGroupItemType FGroupItemType = TGroupItemType::group;
  std::vector<TGroupItem> FItems;
  std::string FId;    // group id, or the provider id of an element
  std::string FName;  // group caption; empty for elements

  friend bool operator==(const TGroupItem&, const TGroupItem&) = default;

 private:
  TGroupItem(const pugi::xml_node& element, int depth);
  void AddChildren(const pugi::xml_node& element, int depth);
};

}  // namespace halcyra
