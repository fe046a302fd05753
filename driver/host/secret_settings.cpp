#include "driver/host/secret_settings.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "driver/host/settings_table.h"
#include "driver/host/variant_text.h"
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
bool IsSecretID(const Variant& cell, const std::vector<std::string>& secretIDs) {
  auto isSecret = [&secretIDs](std::string_view id) {
    return std::ranges::any_of(secretIDs, [id](const std::string& s) { return SameTextAscii(s, id); });
  };
  try {
    // A text ID is its own standard text: compared where it lies, located once, since a trace of
    // a long list looks at every column.
    if (const std::string* text = cell.OwnText(); text != nullptr && cell.vt() == automation::VT_BSTR) {
      return isSecret(*text);
    }
    const Variant::Slot slot = cell.Locate();
    if (slot.kind == automation::VT_BSTR) return isSecret(*static_cast<const std::string*>(slot.data));
    return isSecret(cell.ToText());
  } catch (const automation::AutomationError&) {
    return false;
  }
}

// Visits the value and default cells of every secret column of every settings table nested in
// `value`, never through a reference (that is caller storage).
// The same cells of one array (a settings table when two-dimensional), not of those nested in it.
// The cells are taken from the element store by position, the first index running fastest: a
// trace of a long list looks at every column, and an indexed look-up per cell costs a bounds
// check each.
template <class Array, class Visit>
void ForEachOwnSecretCell(Array& array, const std::vector<std::string>& secretIDs, Visit& visit) {
  if (array.DimCount() != 2 || !array.HasElementStore()) return;
  const auto cells = array.Elements();
  const int64_t rows = array.Count(1);
  const int64_t low = array.LowerBound(1);
  auto rowOf = [low, rows](int32_t field) -> std::optional<int64_t> {
    const int64_t row = int64_t{field} - low;
    return row >= 0 && row < rows ? std::optional<int64_t>(row) : std::nullopt;
  };
  const std::optional<int64_t> idRow = rowOf(kSettingIDField);
  if (!idRow) return;  // no column has an ID
  const std::optional<int64_t> valueRows[] = {rowOf(kSettingValueField), rowOf(kSettingDefaultField)};
  for (size_t start = 0; start + static_cast<size_t>(rows) <= cells.size(); start += static_cast<size_t>(rows)) {
    if (!IsSecretID(cells[start + static_cast<size_t>(*idRow)], secretIDs)) continue;
    for (const std::optional<int64_t>& row : valueRows) {
      if (row) visit(cells[start + static_cast<size_t>(*row)]);
    }
  }
}

// Whether a value is or may reach an array, told from its stored kind alone: the walks below
// pass over every element of a long list, most of them plain values.
bool MayHoldArray(const Variant& value) { return (value.vt() & (automation::VT_ARRAY | automation::VT_BYREF)) != 0; }

template <class Value, class Visit>
void ForEachSecretCell(Value& value, const std::vector<std::string>& secretIDs, int depth, Visit& visit) {
  if (depth > kMaxDepth || value.IsByRef() || !value.IsArray()) return;
  auto& array = value.AsArray();
  if (!array.HasElementStore()) return;
  for (auto& element : array.Elements()) {
    if (MayHoldArray(element)) ForEachSecretCell(element, secretIDs, depth + 1, visit);
  }
  ForEachOwnSecretCell(array, secretIDs, visit);
}

// A copy in which references are followed all the way down, so that masking touches copies only.
void FollowReferences(Variant& value, int depth) {
  if (depth > kMaxDepth || !value.IsArray()) return;
  if (value.IsByRef()) value = value.Value();
  for (Variant& element : value.AsArray().Elements()) {
    if (MayHoldArray(element)) FollowReferences(element, depth + 1);
  }
}

bool IsMaskable(const Variant& cell) {
  const std::string* text = TextInPlace(cell);
  return !cell.IsEmpty() && (text == nullptr || !text->empty());
}

// Whether an array is reached through a reference anywhere in the value (what lies behind it is
// looked at in the masked copy only) or a secret cell would be masked: one walk, since a trace
// of a long list asks before it renders.
bool HoldsReferenceOrSecret(const Variant& value, const std::vector<std::string>& secretIDs, int depth) {
  if (depth > kMaxDepth || !value.IsArray()) return false;
  if (value.IsByRef()) return true;
  const SafeArray& array = value.AsArray();
  if (!array.HasElementStore()) return false;
  for (const Variant& element : array.Elements()) {
    if (MayHoldArray(element) && HoldsReferenceOrSecret(element, secretIDs, depth + 1)) return true;
  }
  bool found = false;
  auto look = [&found](const Variant& cell) { found = found || IsMaskable(cell); };
  ForEachOwnSecretCell(array, secretIDs, look);
  return found;
}

}  // namespace

bool HoldsSecretSettings(const Variant& value, const std::vector<std::string>& secretIDs) {
  if (secretIDs.empty()) return false;
  return HoldsReferenceOrSecret(value, secretIDs, 0);
}

Variant MaskSecretSettings(const Variant& value, const std::vector<std::string>& secretIDs) {
  if (secretIDs.empty() || !value.IsArray()) return value;
  Variant copy = value.Value();
  FollowReferences(copy, 0);
  auto mask = [](Variant& cell) {
    if (!IsMaskable(cell)) return;
    WipeOwnText(cell);
    cell = Variant(kMaskedValueText);
  };
  ForEachSecretCell(copy, secretIDs, 0, mask);
  return copy;
}

void WipeSecretSettings(Variant& value, const std::vector<std::string>& secretIDs) noexcept {
  if (secretIDs.empty()) return;
  auto wipe = [](Variant& cell) { WipeOwnText(cell); };
  try {
    ForEachSecretCell(value, secretIDs, 0, wipe);
  } catch (...) {
    // An ID that does not read is skipped inside; nothing else raises on a walk.
  }
}

}  // namespace halcyra
