#pragma once
// One input field of a provider and the allowed values of an enumerated field.
#include <pugixml.hpp>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace halcyra {

// `enum_` is the file's "enum"; the trailing underscore only dodges the C++ keyword.
enum class TFieldType { number = 0, number_float = 1, text = 2, enum_ = 3 };

// "number" exactly, then the prefixes "number:float" and "enum"; anything else is text.
TFieldType FieldTypeFromText(std::string_view text);
const char* FieldTypeText(TFieldType type);

// A customer's value that fits neither its field's mask nor the mask's count of positions.
class FieldMaskError : public std::runtime_error {
 public:
  FieldMaskError(std::string_view field, std::string_view mask);
};

class TEnumItem {
 public:
  TEnumItem() = default;
  explicit TEnumItem(const pugi::xml_node& element);
  void SaveToXML(pugi::xml_node element) const;

  std::string FName;   // shown to the user
  std::string FValue;  // sent to the gateway

  friend bool operator==(const TEnumItem&, const TEnumItem&) = default;
};

class TField {
 public:
  TField() = default;
  // Raises XmlStructureError for an enumerated field without its list of items.
  explicit TField(const pugi::xml_node& element);
  void SaveToXML(pugi::xml_node element) const;

  // The value reduced by the mask, then rearranged by the format (each step only when set).
  // Raises FieldMaskError as MaskedData does, FieldFormatError for a value the format cannot take.
  std::string GetFieldData(std::string_view value) const;
  // The value reduced by the mask (MaskedValue), the value itself without one. Raises
  // FieldMaskError for a value the mask does not take.
  std::string MaskedData(std::string_view value) const;

  std::string FName;
  int32_t FMinSize = 0;
  TFieldType FFieldType = TFieldType::text;
  std::string FMask;  // "*" of the file is held as "X"
  int32_t FMaxSize = 0;
  std::string FId;
  std::vector<TEnumItem> FEnum;  // only for enumerated fields
  std::string FComment;
  std::string FFormat;
  bool FRequired = false;

  friend bool operator==(const TField&, const TField&) = default;
};

}  // namespace halcyra
