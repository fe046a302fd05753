#include "driver/host/settings.h"

#include <algorithm>

#include "driver/host/variant_text.h"
#include "platform/automation/errors.h"
#include "platform/text/ascii_case.h"
#include "platform/automation/module_format.h"

namespace halcyra {

using automation::Variant;

namespace {

// The kinds a setting's value is converted to, as the user reads them.
constexpr const char* kExpectedBoolean = "логическое значение (True или False)";
constexpr const char* kExpectedInteger = "целое число";
constexpr const char* kExpectedNumber = "число";
constexpr const char* kExpectedText = "текст";

// A value that cannot be converted fails with the setting's own name and the kind expected,
// never with the value itself (it may be a pass phrase).
template <class Read>
auto ConvertSetting(const TSettingList& list, std::string_view id, const char* expected, Read read) {
  try {
    return read();
  } catch (const automation::ConversionError&) {
    const TSettingStruct* entry = list.Find(id);
    const std::string name = entry != nullptr && !entry->Name.empty() ? entry->Name : std::string(id);
    throw automation::ConversionError("Неверное значение параметра \"" + name + "\": ожидается " + expected);
  }
}

}  // namespace

std::string DataTypeName(TDataType type) {
  switch (type) {
    case dtNumber: return "Number";
    case dtString: return "String";
    case dtDateTime: return "Date";
    case dtBoolean: return "Boolean";
  }
  return "";
}

Variant TextToValue(TDataType type, const std::string& text) {
  switch (type) {
    // Text that is not a number gives 0.
    case dtNumber: return Variant(automation::TextToFloat(text).value_or(0.0));
    case dtDateTime:
      // A date that cannot be parsed is kept as text instead of being lost.
      if (const auto date = automation::TextToDateTime(text)) return Variant(*date);
      return Variant(text);
    // "true" and "TRUE" give true; everything else, "1" included, gives false.
    case dtBoolean: return Variant(SameTextAscii(text, "True"));
    case dtString: break;
  }
  return Variant(text);
}

const TSettingStruct* TSettingList::Find(std::string_view id) const {
  const auto it = std::ranges::find_if(items_, [&](const TSettingStruct& s) { return SameTextAscii(s.ID, id); });
  return it == items_.end() ? nullptr : &*it;
}

TSettingStruct* TSettingList::Find(std::string_view id) {
  // Reuses the const search; the cast is valid because this overload runs only on a non-const
  // list.
  return const_cast<TSettingStruct*>(std::as_const(*this).Find(id));
}

void TSettingList::AddSetting(const std::string& id, TDataType valueType, const Variant& defaultValue, bool readOnly,
                              const std::string& name, const std::string& description) {
  TSettingStruct* entry = Find(id);
  if (!entry) {
    entry = &items_.emplace_back();
    entry->ID = id;
    entry->ValueType = valueType;
    entry->Name = name;
  }
  entry->Value.Assign(defaultValue, entry->Secret);
  entry->Default = defaultValue;
  entry->ReadOnly = readOnly;
  entry->Description = description;
}

void TSettingList::MarkSecret(std::string_view id) {
  TSettingStruct* entry = Find(id);
  if (!entry) return;
  entry->Secret = true;
  entry->Value.MakeSecret();
}

Variant TSettingList::GetSettingValue(std::string_view id, bool defaultValue) const {
  const TSettingStruct* entry = Find(id);
  if (!entry) return Variant();
  return defaultValue ? entry->Default : entry->Value.Plain();
}

SecretBytes TSettingList::GetSettingSecret(std::string_view id) const {
  const TSettingStruct* entry = Find(id);
  return entry ? entry->Value.Text() : SecretBytes();
}

namespace {

// Wipes a temporary whatever way its reading ends.
struct TWipedOnExit {
  Variant& value;
  ~TWipedOnExit() { WipeOwnText(value); }
};

}  // namespace

template <class Read>
auto TSettingList::ReadValue(std::string_view id, Read read) const {
  Variant value = GetSettingValue(id, false);
  const TWipedOnExit wiped{value};
  return read(value);
}

bool TSettingList::GetSettingValueBool(std::string_view id) const {
  return ConvertSetting(*this, id, kExpectedBoolean,
                        [&] { return ReadValue(id, [](const Variant& v) { return v.ToBool(); }); });
}
int32_t TSettingList::GetSettingValueInt(std::string_view id) const {
  return ConvertSetting(*this, id, kExpectedInteger,
                        [&] { return ReadValue(id, [](const Variant& v) { return v.ToInt32(); }); });
}
automation::Currency TSettingList::GetSettingValueCurr(std::string_view id) const {
  return ConvertSetting(*this, id, kExpectedNumber,
                        [&] { return ReadValue(id, [](const Variant& v) { return v.ToCurrency(); }); });
}
double TSettingList::GetSettingValueDbl(std::string_view id) const {
  return ConvertSetting(*this, id, kExpectedNumber,
                        [&] { return ReadValue(id, [](const Variant& v) { return v.ToDouble(); }); });
}
automation::Date TSettingList::GetSettingValueDate(std::string_view id) const {
  return automation::Date{GetSettingValueDbl(id)};
}
std::string TSettingList::GetSettingValueStr(std::string_view id) const {
  return ConvertSetting(*this, id, kExpectedText,
                        [&] { return ReadValue(id, [](const Variant& v) { return v.ToText(); }); });
}

bool TSettingList::GetSettingReadOnly(std::string_view id) const {
  const TSettingStruct* entry = Find(id);
  return entry && entry->ReadOnly;
}

void TSettingList::SetSettingValue(std::string_view id, const Variant& value) {
  if (TSettingStruct* entry = Find(id)) entry->Value.Assign(value, entry->Secret);
}

void TSettingList::SetSettingValue(std::string_view id, const TSettingValue& value) {
  TSettingStruct* entry = Find(id);
  if (!entry) return;
  entry->Value = value;
  if (entry->Secret) entry->Value.MakeSecret();
}

void TSettingList::SetSettingText(std::string_view id, std::string_view text) {
  if (TSettingStruct* entry = Find(id)) entry->Value.AssignText(text, entry->Secret);
}

void TSettingList::SetAllSettingsDefault() {
  for (TSettingStruct& entry : items_) entry.Value.Assign(entry.Default, entry.Secret);
}

}  // namespace halcyra
