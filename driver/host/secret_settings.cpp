/*
 * Masks secret settings in a copy of a value before it is shown. MaskValue and MaskArray call each
 * other to walk nested arrays, and a two-dimensional array met on the way is treated as a settings
 * table with fields in the first dimension and settings in the second.
 */
#include "driver/host/secret_settings.h"

#include <algorithm>

#include "driver/support/ascii_case.h"

namespace halcyra {

using automation::SafeArray;
using automation::Variant;

namespace {

// Settings tables sit at most two levels down; deeper host values are shown as they are.
constexpr int kMaxDepth = 16;
// Offsets from the table's ID field, which sits at the first dimension's lower bound: with a bound
// of 1 the value is field 2 and the default field 4.
constexpr int32_t kValueField = 1;
constexpr int32_t kDefaultField = 3;

bool IsSecretID(const Variant& id, const std::vector<std::string>& secretIDs) {
  if (!id.IsText()) return false;
  const std::string text = id.ToText();
  return std::ranges::any_of(secretIDs, [&](const std::string& s) { return SameTextAscii(s, text); });
}

void MaskField(SafeArray& table, int32_t field, int32_t column) {
  const int32_t index[] = {field, column};
  if (!table.Contains(index)) return;
  Variant& value = table.At(index);
  // Empty values and empty texts stay as they are, so a trace still shows that a setting is unset.
  if (!value.IsEmpty() && !(value.IsText() && value.ToText().empty())) value = Variant(kMaskedValueText);
}

void MaskArray(SafeArray& array, const std::vector<std::string>& secretIDs, int depth);

void MaskValue(Variant& value, const std::vector<std::string>& secretIDs, int depth) {
  if (depth > kMaxDepth || !value.IsArray()) return;
  if (value.IsByRef()) value = value.Value();  // the copy is masked, never the caller's storage
  MaskArray(value.AsArray(), secretIDs, depth + 1);
}

void MaskArray(SafeArray& array, const std::vector<std::string>& secretIDs, int depth) {
  if (!array.HasElementStore()) return;
  for (Variant& element : array.Elements()) MaskValue(element, secretIDs, depth);
  if (array.DimCount() != 2) return;
  const int32_t idField = array.LowerBound(1);
  // The 64-bit counter cannot wrap when the upper bound is the largest int32.
  for (int64_t column = array.LowerBound(2); column <= array.UpperBound(2); ++column) {
    const int32_t c = static_cast<int32_t>(column);
    if (!IsSecretID(array.At({idField, c}), secretIDs)) continue;
    MaskField(array, idField + kValueField, c);
    MaskField(array, idField + kDefaultField, c);
  }
}

}  // namespace

Variant MaskSecretSettings(const Variant& value, const std::vector<std::string>& secretIDs) {
  if (secretIDs.empty() || !value.IsArray()) return value;
  Variant copy = value.Value();
  MaskValue(copy, secretIDs, 0);
  return copy;
}

}  // namespace halcyra
