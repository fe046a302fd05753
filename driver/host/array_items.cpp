#include "driver/host/array_items.h"

namespace halcyra {
namespace {

using automation::SafeArray;
using automation::Variant;

const Variant* FindElement(const SafeArray& array, int32_t index) {
  const int32_t position[] = {index};
  return array.Contains(position) ? &array.At(position) : nullptr;
}

const Variant* PresentItem(const Variant& value, int32_t index) {
  if (!value.IsArray()) return nullptr;
  const Variant* element = FindElement(value.AsArray(), index);
  if (!element || element->IsEmpty() || element->IsNull()) return nullptr;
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

void UnpackArray(const SafeArray& array, std::initializer_list<Variant*> targets) {
  int32_t position = 0;
  for (Variant* target : targets) {
    const Variant* element = FindElement(array, position++);
    *target = element ? element->Value() : Variant();
  }
}

void UnpackArray(const Variant& array, std::initializer_list<Variant*> targets) {
  if (array.IsArray()) return UnpackArray(array.AsArray(), targets);
  for (Variant* target : targets) *target = Variant();
}

}  // namespace halcyra
