#include "driver/host/secret_settings.h"

#include <algorithm>

#include "driver/host/settings_table.h"
#include "platform/text/ascii_case.h"
#include "platform/automation/errors.h"

namespace halcyra {

using automation::SafeArray;
using automation::Variant;

namespace {

// Settings tables sit at most two levels down; deeper host values are shown as they are.
constexpr int kMaxDepth = 16;

// The ID read exactly as "SetSettings" reads it; a column whose ID does not read is applied
// by no one.
bool IsSecretColumn(const SafeArray& table, int32_t column, const std::vector<std::string>& secretIDs) {
  std::string id;
  try {
    id = SettingColumnID(table, column);
  } catch (const automation::AutomationError&) {
    return false;
  }
  return std::ranges::any_of(secretIDs, [&](const std::string& s) { return SameTextAscii(s, id); });
}

void MaskField(SafeArray& table, int32_t field, int32_t column) {
  const int32_t index[] = {field, column};
  if (!table.Contains(index)) return;
  Variant& value = SettingField(table, field, column);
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
  ForEachSettingColumn(array, [&](int32_t column) {
    if (!IsSecretColumn(array, column, secretIDs)) return;
    MaskField(array, kSettingValueField, column);
    MaskField(array, kSettingDefaultField, column);
  });
}

}  // namespace

Variant MaskSecretSettings(const Variant& value, const std::vector<std::string>& secretIDs) {
  if (secretIDs.empty() || !value.IsArray()) return value;
  Variant copy = value.Value();
  MaskValue(copy, secretIDs, 0);
  return copy;
}

}  // namespace halcyra
