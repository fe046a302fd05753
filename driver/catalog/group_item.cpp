#include "driver/catalog/group_item.h"

#include <cstring>

#include "driver/catalog/catalog_errors.h"
#include "driver/catalog/xml_file.h"
#include "driver/catalog/xml_nodes.h"

namespace halcyra {
namespace {

// Category trees are a few levels deep; the bound keeps a hostile file from exhausting the
// stack while the tree is read or destroyed.
constexpr int kMaxDepth = 256;

}  // namespace

TGroupItem::TGroupItem(const pugi::xml_node& element, int depth) : FId(AttrText(element, "id")) {
  if (std::strcmp(element.name(), "operator") == 0) {
    FGroupItemType = TGroupItemType::element;
    return;
  }
  FName = AttrText(element, "name");
  AddChildren(element, depth + 1);
}

void TGroupItem::AddChildren(const pugi::xml_node& element, int depth) {
  if (depth > kMaxDepth) throw XmlStructureError();
  // Sized once: growing by doubling would hold up to three times the children at a time.
  size_t children = 0;
  ForEachChildElement(element, [&children](const pugi::xml_node&) { ++children; });
  FItems.reserve(FItems.size() + children);
  ForEachChildElement(element,
                      [this, depth](const pugi::xml_node& child) { FItems.push_back(TGroupItem(child, depth)); });
}

void TGroupItem::LoadFromFile(const std::string& fileName) {
  FItems.clear();
  std::string bytes = ReadWholeFile(fileName);
  pugi::xml_document document;  // points into `bytes`
  ReadCatalogFile(fileName, [&] {
    if (!ParseXmlInPlace(bytes, document, kMaxCategoryNodes)) throw XmlStructureError();
  });
  LoadFromXML(document);
}

void TGroupItem::LoadFromXML(const pugi::xml_document& document) {
  FItems.clear();
  pugi::xml_node root = document.document_element();
  if (!root) throw XmlStructureError();
  try {
    AddChildren(root, 0);
  } catch (const std::exception&) {
    throw XmlStructureError();
  }
}

}  // namespace halcyra
