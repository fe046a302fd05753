#pragma once
// InData of the template methods and the two-dimensional parameter arrays of the host:
// element (0, i) a key, (1, i) its value, over the second index in order.
#include <optional>
#include <string>

#include "driver/catalog/params.h"
#include "platform/automation/variant.h"

namespace halcyra {

// The pairs of a two-dimensional array; nullopt when the value is not such an array or an
// element does not convert to text.
std::optional<TParamsArray> ParamsFromArray(const automation::Variant& Params);

struct TAddTemplateInData {
  std::string Phone;
  std::string ProviderId;
  std::string TemplateName;
  TParamsArray Fields;
};

struct TDeleteTemplateInData {
  std::string Phone;
  std::string TemplateId;
};

// nullopt when InData is not an array or an element is missing or does not convert.
std::optional<TAddTemplateInData> ReadAddTemplateInData(const automation::Variant& InData);
std::optional<TDeleteTemplateInData> ReadDeleteTemplateInData(const automation::Variant& InData);
std::optional<std::string> ReadGetTemplatesInData(const automation::Variant& InData);

}  // namespace halcyra
