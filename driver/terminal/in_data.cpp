#include "driver/terminal/in_data.h"

#include "driver/host/result_codes/result_codes.h"
#include "driver/host/driver_error.h"

namespace halcyra {

using automation::Variant;

namespace {

bool HasKind(const Variant& value, TInDataKind kind) {
  switch (kind) {
    case TInDataKind::Text: return value.IsText();
    case TInDataKind::Number: return value.IsNumeric();
    case TInDataKind::Array: return value.IsArray();
  }
  return false;
}

const Variant& RequiredElement(const Variant& inData, int32_t index) {
  const int32_t position[] = {index};
  // IsArray comes first because the bounds test needs an array.
  if (!inData.IsArray() || !inData.AsArray().Contains(position)) {
    throw DriverError(ResultCodeText(kResultBadInput, ""));
  }
  return inData.AsArray().At(position);
}

}  // namespace

std::optional<std::vector<Variant>> FetchTyped(const Variant& InData, std::initializer_list<TInDataKind> Kinds) {
  if (!InData.IsArray()) return std::nullopt;
  const automation::SafeArray& array = InData.AsArray();
  std::vector<Variant> elements;
  elements.reserve(Kinds.size());
  for (TInDataKind kind : Kinds) {
    // The count of elements gathered so far is the next index: two stored means position 2.
    const int32_t position[] = {static_cast<int32_t>(elements.size())};
    Variant element = array.Contains(position) ? array.At(position).Value() : Variant();
    // One mismatch discards everything gathered, so callers never see a partial list.
    if (!HasKind(element, kind)) return std::nullopt;
    elements.push_back(std::move(element));
  }
  return elements;
}

std::string RequiredText(const Variant& InData, int32_t Index) { return RequiredElement(InData, Index).ToText(); }

double RequiredFloat(const Variant& InData, int32_t Index) { return RequiredElement(InData, Index).ToDouble(); }

}  // namespace halcyra
