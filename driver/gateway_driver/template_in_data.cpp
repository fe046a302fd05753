#include "driver/gateway_driver/template_in_data.h"

#include "platform/automation/errors.h"

namespace halcyra {

using automation::SafeArray;
using automation::Variant;

namespace {

constexpr int32_t kKeyRow = 0;
constexpr int32_t kValueRow = 1;

// Element `index` of the array InData as text; nullopt when InData is no array, the element
// is missing, or it does not convert.
std::optional<std::string> TextItem(const Variant& InData, int32_t index) {
  if (!InData.IsArray()) return std::nullopt;
  const SafeArray& items = InData.AsArray();
  const int32_t at[] = {index};
  if (items.DimCount() != 1 || !items.Contains(at)) return std::nullopt;
  try {
    return items.At(at).ToText();
  } catch (const automation::AutomationError&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<TParamsArray> ParamsFromArray(const Variant& Params) {
  if (!Params.IsArray()) return std::nullopt;
  const SafeArray& table = Params.AsArray();
  if (table.DimCount() != 2) return std::nullopt;
  TParamsArray pairs;
  try {
    for (int64_t i = table.LowerBound(2); i <= table.UpperBound(2); ++i) {
      const int32_t column = static_cast<int32_t>(i);
      pairs.push_back({table.At({kKeyRow, column}).ToText(), table.At({kValueRow, column}).ToText()});
    }
  } catch (const automation::AutomationError&) {
    return std::nullopt;
  }
  return pairs;
}

std::optional<TAddTemplateInData> ReadAddTemplateInData(const Variant& InData) {
  auto phone = TextItem(InData, 0);
  auto provider = TextItem(InData, 1);
  auto name = TextItem(InData, 2);
  if (!phone || !provider || !name) return std::nullopt;
  const int32_t at[] = {3};
  if (!InData.AsArray().Contains(at)) return std::nullopt;
  auto fields = ParamsFromArray(InData.AsArray().At(at));
  if (!fields) return std::nullopt;
  return TAddTemplateInData{std::move(*phone), std::move(*provider), std::move(*name), std::move(*fields)};
}

std::optional<TDeleteTemplateInData> ReadDeleteTemplateInData(const Variant& InData) {
  auto phone = TextItem(InData, 0);
  auto id = TextItem(InData, 1);
  if (!phone || !id) return std::nullopt;
  return TDeleteTemplateInData{std::move(*phone), std::move(*id)};
}

std::optional<std::string> ReadGetTemplatesInData(const Variant& InData) { return TextItem(InData, 0); }

}  // namespace halcyra
