#include "driver/host/value_text.h"

#include <cstdio>
#include <vector>

#include "platform/automation/errors.h"
#include "platform/automation/module_format.h"

namespace halcyra {
namespace {

using automation::SafeArray;
using automation::Variant;

std::string QuotedText(const std::string& text) {
  std::string out = "'";
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\\n";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out + "'";
}

// The character whose code is the byte's value, in UTF-8.
std::string ByteAsCharacter(uint8_t code) {
  if (code < 0x80) return std::string(1, static_cast<char>(code));
  return {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
}

std::string ObjectText(const automation::DispatchPtr& object) {
  char text[24];
  std::snprintf(text, sizeof text, "$%08llX",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(object.get())));
  return text;
}

// The group of dimension `dim` with the indices of the higher dimensions fixed in `index`.
std::string DimensionGroup(const SafeArray& array, uint32_t dim, std::vector<int32_t>& index) {
  std::string out = "(";
  const int64_t high = array.UpperBound(dim);
  for (int64_t i = array.LowerBound(dim); i <= high; ++i) {
    index[dim - 1] = static_cast<int32_t>(i);
    if (dim == 1) {
      out += VariantToLogText(array.At(index));
      if (i != high) out += "; ";
    } else {
      out += DimensionGroup(array, dim - 1, index);
    }
  }
  return out + ")";
}

std::string ScalarText(const Variant& value) {
  using namespace automation;
  switch (value.Kind()) {
    case VT_EMPTY: return "EMPTY";
    case VT_NULL: return "NULL";
    case VT_I2:
    case VT_I4: return std::to_string(value.ToInt32());
    case VT_R4: return SingleToText(static_cast<float>(value.ToDouble()));
    case VT_R8: return FloatToText(value.ToDouble());
    case VT_CY: return CurrencyToText(value.ToCurrency());
    case VT_DATE: return DateTimeToText(value.ToDate());
    case VT_BSTR:
    case VT_LPSTR: return QuotedText(value.ToText());
    case VT_DISPATCH: return ObjectText(value.ToObject());
    case VT_BOOL: return value.ToBool() ? "True" : "False";
    case VT_UI1: return ByteAsCharacter(static_cast<uint8_t>(value.ToInt32()));
    default: return "";
  }
}

// What a value is when the standard text cannot show it: a date outside years 1..9999 (NaN
// included), an object reached through a reference to a variant, a chain of references that
// never ends.
std::string UnrenderableText(const Variant& value) {
  using namespace automation;
  try {
    switch (value.Kind()) {
      case VT_DATE: return "<invalid date " + FloatToText(value.ToDate().days) + ">";
      case VT_DISPATCH: return ObjectText(value.ToObject());
      default: return "<" + VarTypeName(value.Kind()) + ">";
    }
  } catch (const automation::AutomationError&) {
    return "<references nest too deep>";
  }
}

std::string RenderedText(const Variant& value) {
  if (value.IsArray()) return ArrayToLogText(value.AsArray());
  // A reference to a variant shows the plain text of the value it reaches.
  if (value.vt() == (automation::VT_BYREF | automation::VT_VARIANT)) {
    return value.IsNull() ? "" : value.ToText();
  }
  return ScalarText(value);
}

}  // namespace

std::string ArrayToLogText(const SafeArray& array) {
  if (!array.HasElementStore()) return "EMPTY";
  std::vector<int32_t> index(array.DimCount());
  return "[" + DimensionGroup(array, array.DimCount(), index) + "]";
}

std::string VariantToLogText(const Variant& value) {
  try {
    return RenderedText(value);
  } catch (const automation::AutomationError&) {
    return UnrenderableText(value);
  }
}

}  // namespace halcyra
