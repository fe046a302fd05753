#include "driver/host/array_items.h"

#include "platform/automation/errors.h"

namespace halcyra {
namespace {

using automation::SafeArray;
using automation::Variant;

const Variant* FindElement(const SafeArray& array, int32_t index) {
  const int32_t position[] = {index};
  return array.Contains(position) ? &array.At(position) : nullptr;
}

// The high bound decides whether a position is there. A position it names that the array does
// not hold (a lower bound above it) cannot be read: taking it as absent would shift every later
// value into the wrong parameter.
const Variant* PresentItem(const Variant& value, int32_t index) {
  if (!value.IsArray()) return nullptr;
  const SafeArray& array = value.AsArray();
  const Variant* element = FindElement(array, index);
  if (!element) {
    const bool named = array.DimCount() == 1 && array.HasElementStore() && index >= 0 && index <= array.UpperBound(1);
    if (named) throw automation::ArrayIndexError("Array index out of bounds");
    return nullptr;
  }
  if (element->IsEmpty() || element->IsNull()) return nullptr;
  return element;
}

}  // namespace

bool HasArrayItem(const Variant& value, int32_t index) { return PresentItem(value, index) != nullptr; }

std::string ArrayItemText(const Variant& value, int32_t index, const std::string& defaultValue) {
  const Variant* element = PresentItem(value, index);
  return element ? element->ToText() : defaultValue;
}

int32_t ArrayItemInt(const Variant& value, int32_t index, int32_t defaultValue) {
  const Variant* element = PresentItem(value, index);
  return element ? element->ToInt32() : defaultValue;
}

double ArrayItemFloat(const Variant& value, int32_t index, double defaultValue) {
  const Variant* element = PresentItem(value, index);
  return element ? element->ToDouble() : defaultValue;
}

automation::Currency ArrayItemCurrency(const Variant& value, int32_t index, automation::Currency defaultValue) {
  const Variant* element = PresentItem(value, index);
  return element ? element->ToCurrency() : defaultValue;
}

void UnpackArray(const SafeArray& array, std::initializer_list<Variant*> targets) {
  int32_t position = 0;
  for (Variant* target : targets) {
    const Variant* element = FindElement(array, position++);
    *target = element ? element->Value() : Variant();
  }
}

void TakeArrayItems(SafeArray& array, std::initializer_list<Variant*> targets) {
  int32_t position = 0;
  for (Variant* target : targets) {
    const int32_t at[] = {position++};
    if (!array.Contains(at)) {
      *target = Variant();
    } else if (Variant& element = array.At(at); element.IsByRef()) {
      *target = element.Value();
    } else {
      *target = std::move(element);
    }
  }
}

void UnpackArray(const Variant& array, std::initializer_list<Variant*> targets) {
  if (array.IsArray()) return UnpackArray(array.AsArray(), targets);
  for (Variant* target : targets) *target = Variant();
}

}  // namespace halcyra
