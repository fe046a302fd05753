/*
 * Turns a 16-bit kind code into a readable name for messages. The bits under VT_TYPEMASK pick a
 * base name, and the array and reference flags then put their prefixes in front of it.
 */
#include "platform/automation/vartype.h"

namespace automation {
namespace {

std::string BaseTypeName(VARTYPE base) {
  switch (base) {
    case VT_EMPTY: return "Empty";
    case VT_NULL: return "Null";
    case VT_I2: return "Smallint";
    case VT_I4: return "Integer";
    case VT_R4: return "Single";
    case VT_R8: return "Double";
    case VT_CY: return "Currency";
    case VT_DATE: return "Date";
    case VT_BSTR: return "String";
    case VT_DISPATCH: return "Dispatch";
    case VT_ERROR: return "Error";
    case VT_BOOL: return "Boolean";
    case VT_VARIANT: return "Variant";
    case VT_UNKNOWN: return "Unknown";
    case VT_DECIMAL: return "Decimal";
    case VT_I1: return "ShortInt";
    case VT_UI1: return "Byte";
    case VT_UI2: return "Word";
    case VT_UI4: return "LongWord";
    case VT_I8: return "Int64";
    case VT_UI8: return "UInt64";
    case VT_INT: return "Int";
    case VT_UINT: return "UInt";
    case VT_LPSTR: return "AnsiString";
    // An unlisted code still yields a name, built from its decimal value: 15 becomes "$15".
    default: return "$" + std::to_string(base);
  }
}

}  // namespace

std::string VarTypeName(VARTYPE vt) {
  std::string name = BaseTypeName(vt & VT_TYPEMASK);
  if (vt & VT_ARRAY) name = "Array " + name;
  // Added last so that it reads first: 0x600C masks to 12, and "Variant" grows to "Array Variant",
  // then "ByRef Array Variant".
  if (vt & VT_BYREF) name = "ByRef " + name;
  return name;
}

}  // namespace automation
