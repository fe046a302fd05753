// Feeds arbitrary bytes to the catalog and group readers. A catalog that loads must also save,
// read back as itself and survive formatting its own texts through every field. The node bound
// checked before parsing is never below the nodes the parser made (text nodes aside).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/catalog/catalog_errors.h"
#include "driver/catalog/group_item.h"
#include "driver/catalog/service_providers.h"
#include "driver/catalog/xml_file.h"

namespace {

using namespace halcyra;

void CheckRoundTrip(const TServiceProviders& catalog) {
  pugi::xml_document saved;
  catalog.SaveToXML(saved);
  pugi::xml_document reparsed;
  if (!ParseXml(XmlToString(saved), reparsed)) std::abort();
  TServiceProviders again;
  again.LoadFromXML(reparsed);
  if (again.Count() != catalog.Count()) std::abort();
  for (size_t i = 0; i < catalog.Count(); ++i) {
    if (!(again[i] == catalog[i])) std::abort();
  }
}

// Every node but text, attributes included.
size_t MarkupNodes(const pugi::xml_node& node) {
  size_t count = 0;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_pcdata) ++count;
    for (pugi::xml_attribute attribute = child.first_attribute(); attribute; attribute = attribute.next_attribute()) {
      ++count;
    }
    count += MarkupNodes(child);
  }
  return count;
}

void FormatOwnTexts(const TServiceProviders& catalog) {
  for (size_t i = 0; i < catalog.Count(); ++i) {
    for (const TField& field : catalog[i].FFields) {
      for (const std::string* value : {&field.FComment, &field.FName, &field.FMask}) {
        try {
          field.GetFieldData(*value);
        } catch (const FieldFormatError&) {
        } catch (const FieldMaskError&) {}
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  pugi::xml_document document;
  if (!ParseXml(bytes, document)) return 0;
  if (MarkupNodes(document) > XmlNodeBound(bytes)) std::abort();

  TGroupItem root;
  try {
    root.LoadFromXML(document);
  } catch (const XmlStructureError&) {}

  TServiceProviders catalog;
  try {
    catalog.LoadFromXML(document);
  } catch (const XmlStructureError&) {
    return 0;
  }
  CheckRoundTrip(catalog);
  FormatOwnTexts(catalog);
  return 0;
}
