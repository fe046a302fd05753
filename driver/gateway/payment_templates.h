#pragma once
// Payment templates kept by the gateway under a customer's phone: the fields text they carry
// and the JSON list the gateway returns.
#include <string>
#include <string_view>
#include <vector>

#include "driver/catalog/params.h"

namespace halcyra {

struct TTemplate {
  std::string Id;
  TParamsArray Fields;
  std::string Name;
  std::string ProviderId;

  friend bool operator==(const TTemplate&, const TTemplate&) = default;
};

using TTemplatesArray = std::vector<TTemplate>;

// key:value pairs joined by "|", no escaping.
std::string FieldsText(const TParamsArray& fields);

// The pairs of a fields text; a pair without ":" or with an empty key is dropped, a second ":"
// in a pair is dropped.
TParamsArray ParseFieldsText(std::string_view text);

// The templates of a PAY_TEMPLATES text: empty text gives none; anything but a JSON array of
// template objects raises GatewayError "Ошибка преобразования JSON".
TTemplatesArray ParseTemplateList(std::string_view text);

}  // namespace halcyra
