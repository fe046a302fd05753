/*
 * Reads a provider's input field and its enumerated values from XML, writes them back, and
 * converts a customer's value by the field's mask and format. The constructors and the SaveToXML
 * methods mirror each other, so an attribute or child added to one belongs in the other. Numbers
 * and types are read leniently, with defaults; only an enumerated field without its list is
 * refused. GetFieldData passes the value through MaskedData first and ApplyFormat second.
 */
#include "driver/catalog/field.h"

#include <algorithm>

#include "driver/catalog/catalog_errors.h"
#include "driver/catalog/int_text.h"
#include "driver/catalog/param_format.h"
#include "driver/catalog/xml_nodes.h"
#include "platform/text/ascii_case.h"

namespace halcyra {
namespace {

// Absent, empty or "true" in any letter case means required.
bool RequiredFromText(std::string_view text) { return text.empty() || SameTextAscii(text, "true"); }

// A mask "**-**" is held, and later saved, as "XX-XX".
std::string MaskFromText(std::string_view file) {
  std::string text(file);
  std::replace(text.begin(), text.end(), '*', 'X');
  return text;
}

}  // namespace

// The plain number is matched whole, so "number:int" falls through to text, while "number:float2"
// still counts as a float.
TFieldType FieldTypeFromText(std::string_view text) {
  if (text == "number") return TFieldType::number;
  if (text.starts_with("number:float")) return TFieldType::number_float;
  if (text.starts_with("enum")) return TFieldType::enum_;
  return TFieldType::text;
}

const char* FieldTypeText(TFieldType type) {
  switch (type) {
    case TFieldType::number: return "number";
    case TFieldType::number_float: return "number:float";
    case TFieldType::enum_: return "enum";
    case TFieldType::text: break;
  }
  return "text";
}

// The bound names follow the order of the array, so the two lists must change together.
TEnumItem::TEnumItem(const pugi::xml_node& element) {
  const auto [name, value] = FirstAttributeValues(element, std::array{"name", "value"});
  FName = name;
  FValue = value;
}

void TEnumItem::SaveToXML(pugi::xml_node element) const {
  AppendAttr(element, "name", FName);
  AppendAttr(element, "value", FValue);
}

TField::TField(const pugi::xml_node& element) {
  const auto [id, minSize, maxSize, type, required] =
      FirstAttributeValues(element, std::array{"id", "min_size", "max_size", "type", "required"});
  const auto [name, comment, mask, format, items] =
      FirstChildrenNamed(element, std::array{"name", "comment", "mask", "format", "enum"});
  FName = TextView(name);
  // An absent or malformed size such as "12a" becomes 0 instead of failing the load.
  FMinSize = StrToIntDef(minSize, 0);
  FFieldType = FieldTypeFromText(type);
  FMask = MaskFromText(TextView(mask));
  FMaxSize = StrToIntDef(maxSize, 0);
  FId = id;
  FComment = TextView(comment);
  FFormat = TextView(format);
  FRequired = RequiredFromText(required);
  // For other types an "enum" child is ignored, present or not.
  if (FFieldType != TFieldType::enum_) return;
  if (!items) throw XmlStructureError();
  FEnum.reserve(CountChildElements(items));
  ForEachChildElement(items, [this](const pugi::xml_node& item) { FEnum.emplace_back(item); });
}

void TField::SaveToXML(pugi::xml_node element) const {
  AppendAttr(element, "id", FId);
  AppendAttr(element, "min_size", std::to_string(FMinSize));
  AppendAttr(element, "max_size", std::to_string(FMaxSize));
  AppendAttr(element, "type", FieldTypeText(FFieldType));
  // Written even when false, because a missing attribute is read back as required.
  AppendAttr(element, "required", FRequired ? "true" : "false");
  AppendTextChild(element, "name", FName);
  AppendTextChild(element, "comment", FComment);
  AppendTextChild(element, "mask", FMask);
  AppendTextChild(element, "format", FFormat);
  if (FFieldType != TFieldType::enum_) return;
  // Created even for an empty list, since the constructor rejects an enumerated field without this
  // element.
  pugi::xml_node items = element.append_child("enum");
  for (const TEnumItem& item : FEnum) item.SaveToXML(items.append_child("item"));
}

FieldMaskError::FieldMaskError(std::string_view field, std::string_view mask)
    : std::runtime_error("Значение поля «" + std::string(field) + "» не соответствует маске " + std::string(mask)) {}

std::string TField::MaskedData(std::string_view value) const {
  if (FMask.empty()) return std::string(value);
  std::optional<std::string> masked = MaskedValue(value, FMask);
  if (!masked) throw FieldMaskError(FId, FMask);
  // The explicit move is needed because *masked is not a local variable's name, and a plain return
  // would copy the string.
  return std::move(*masked);
}

// Placeholders count characters of the masked value, not of the input: "(912)34" under the mask
// "(XXX)XX" becomes "91234", and the format "[4][5]-[1]" then gives "34-9".
std::string TField::GetFieldData(std::string_view value) const {
  std::string data = MaskedData(value);
  return FFormat.empty() ? data : ApplyFormat(data, FFormat);
}

}  // namespace halcyra
