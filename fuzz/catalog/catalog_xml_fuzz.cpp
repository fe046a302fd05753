// Feeds arbitrary bytes to the catalog and group readers. A catalog that loads must also save,
// read back as itself and survive formatting its own texts through every field. The node bound
// checked before parsing is never below the nodes the parser made (text nodes aside). The file's
// own reading (parsed in place, texts held in their elements, each provider's nodes freed once
// read) agrees with the document reading on every document both parses take, and yields the
// same providers.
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

bool SameProviders(const TServiceProviders& a, const TServiceProviders& b) {
  if (a.Count() != b.Count()) return false;
  for (size_t i = 0; i < a.Count(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

// The providers the file's reading gets from the bytes; false when it refuses them.
bool LoadedFromBytes(std::string_view bytes, TServiceProviders& catalog) {
  try {
    catalog.LoadFromBytes(std::string(bytes));
    return true;
  } catch (const XmlStructureError&) {
    return false;
  }
}

void CheckRoundTrip(const TServiceProviders& catalog) {
  pugi::xml_document saved;
  catalog.SaveToXML(saved);
  pugi::xml_document reparsed;
  if (!ParseXml(XmlToString(saved), reparsed)) std::abort();
  TServiceProviders again;
  again.LoadFromXML(reparsed);
  if (!SameProviders(again, catalog)) std::abort();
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
  TServiceProviders fromBytes;
  const bool bytesLoad = LoadedFromBytes(bytes, fromBytes);
  // pugixml parsing in place ends the buffer where a copy is given a terminator, and the two take
  // NUL bytes differently: a '<' as the very last byte is refused in place only, "<u/" followed
  // by NULs by the copy only. Beyond the parse the two readings must agree.
  std::string inPlaceBytes(bytes);
  pugi::xml_document inPlace;
  const bool inPlaceParsed = ParseXmlInPlace(inPlaceBytes, inPlace);
  if (!inPlaceParsed && bytesLoad) std::abort();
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
    if (bytesLoad) std::abort();
    return 0;
  }
  if (inPlaceParsed && (!bytesLoad || !SameProviders(fromBytes, catalog))) std::abort();
  CheckRoundTrip(catalog);
  FormatOwnTexts(catalog);
  return 0;
}
