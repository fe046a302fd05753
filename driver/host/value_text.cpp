#include "driver/host/value_text.h"

#include <cstdio>
#include <string_view>

#include "platform/automation/errors.h"
#include "platform/automation/module_format.h"

namespace halcyra {
namespace {

using automation::SafeArray;
using automation::Variant;

// The text in quotes, each CR LF shown as \n.
void AppendQuoted(std::string& out, std::string_view text) {
  out += '\'';
  // Most texts have no CR: appended whole.
  if (text.find('\r') == std::string_view::npos) {
    out.append(text) += '\'';
    return;
  }
  for (size_t at = 0;;) {
    const size_t cr = text.find("\r\n", at);
    out.append(text.substr(at, cr == std::string_view::npos ? std::string_view::npos : cr - at));
    if (cr == std::string_view::npos) break;
    out += "\\n";
    at = cr + 2;
  }
  out += '\'';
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
    case VT_LPSTR: {
      std::string out;
      AppendQuoted(out, value.ToText());
      return out;
    }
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

// More than the text of a value can take, so that a trace is made in one allocation: the
// texts' own lengths (a CR LF shrinks to \n), and a generous allowance for every number,
// bracket and separator.
constexpr size_t kScalarAllowance = 48;

size_t TextBound(const Variant& value);

size_t ArrayBound(const SafeArray& array) {
  if (!array.HasElementStore()) return 8;
  // The brackets, and per element its group's brackets or its separator.
  size_t bound = 2 + 2 * array.DimCount() + 2 * array.ElementCount();
  for (const Variant& element : array.Elements()) bound += TextBound(element);
  return bound;
}

bool IsTextKind(automation::VARTYPE kind) { return kind == automation::VT_BSTR || kind == automation::VT_LPSTR; }

// The storage is located once per element: a trace of a long list looks at each twice.
size_t TextBound(const Variant& value) {
  if (const std::string* text = value.OwnText()) return text->size() + kScalarAllowance;
  try {
    const Variant::Slot slot = value.Locate();
    if ((slot.kind & automation::VT_ARRAY) != 0) return ArrayBound(value.AsArray());
    if (IsTextKind(slot.kind)) return static_cast<const std::string*>(slot.data)->size() + kScalarAllowance;
  } catch (const automation::AutomationError&) {}
  return kScalarAllowance;
}

void AppendArray(std::string& out, const SafeArray& array);

// The value's text at the end of `out`; a value that cannot be rendered is named instead,
// without what its text had begun.
void AppendValue(std::string& out, const Variant& value) {
  if (const std::string* text = value.OwnText()) return AppendQuoted(out, *text);
  const size_t before = out.size();
  try {
    const Variant::Slot slot = value.Locate();
    if ((slot.kind & automation::VT_ARRAY) != 0) {
      AppendArray(out, value.AsArray());
    } else if (value.vt() == (automation::VT_BYREF | automation::VT_VARIANT)) {
      // A reference to a variant shows the plain text of the value it reaches.
      if (slot.kind != automation::VT_NULL) out += value.ToText();
    } else if (IsTextKind(slot.kind)) {
      AppendQuoted(out, *static_cast<const std::string*>(slot.data));
    } else {
      out += ScalarText(value);
    }
  } catch (const automation::AutomationError&) {
    out.resize(before);
    out += UnrenderableText(value);
  }
}

// The group of dimension `dim`. The groups nest as the storage runs (the first index varies
// fastest), so the elements are taken one after another from `next` without index arithmetic.
void AppendDimensionGroup(std::string& out, const SafeArray& array, uint32_t dim, const Variant*& next) {
  out += '(';
  // Read from the bounds in line: a long list of rows asks it of every row.
  const uint32_t count = array.Bounds()[dim - 1].count;
  for (uint32_t i = 0; i < count; ++i) {
    if (dim == 1) {
      if (i != 0) out += "; ";
      AppendValue(out, *next++);
    } else {
      AppendDimensionGroup(out, array, dim - 1, next);
    }
  }
  out += ')';
}

void AppendArray(std::string& out, const SafeArray& array) {
  if (!array.HasElementStore()) {
    out += "EMPTY";
    return;
  }
  const Variant* next = array.Elements().data();
  out += '[';
  AppendDimensionGroup(out, array, array.DimCount(), next);
  out += ']';
}

}  // namespace

void AppendArrayLogText(std::string& out, const SafeArray& array) {
  out.reserve(out.size() + ArrayBound(array));
  AppendArray(out, array);
}

void AppendLogText(std::string& out, const Variant& value) {
  out.reserve(out.size() + TextBound(value));
  AppendValue(out, value);
}

size_t LogTextBound(const Variant& value) { return TextBound(value); }

void AppendSizedLogText(std::string& out, const Variant& value) { AppendValue(out, value); }

std::string ArrayToLogText(const SafeArray& array) {
  std::string out;
  AppendArrayLogText(out, array);
  return out;
}

std::string VariantToLogText(const Variant& value) {
  std::string out;
  AppendLogText(out, value);
  return out;
}

}  // namespace halcyra
