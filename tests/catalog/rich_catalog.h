/*
 * Builds catalogs in memory for a given provider count. MakeRichCatalog seeds one generator, draws
 * a field count for each provider and passes the generator by reference to MakeRichField, while
 * names, requests and receipt values follow from the provider's index. The draws form one
 * sequence, so an added, removed or moved draw changes the providers built after it.
 */
#pragma once
// A catalog of richly described providers as real ones come (three to five fields each, a mask,
// a format or an enumeration among them, three requests, receipt parameters), the same on every
// run: what the catalog benchmark and the memory tests load.
#include <memory>
#include <random>
#include <string>

#include "driver/catalog/service_providers.h"

namespace halcyra::test {

// Takes one draw from the caller's generator whichever kind comes out, so the kind of one field
// does not shift the draws of the next.
inline TField MakeRichField(int provider, int index, std::mt19937& random) {
  TField field;
  field.FId = "field" + std::to_string(index);
  field.FName = "Номер лицевого счёта " + std::to_string(provider);
  field.FComment = "Введите номер, указанный в квитанции";
  field.FMinSize = 1;
  field.FMaxSize = 20;
  field.FRequired = index == 0;
  switch (random() % 4) {
    case 0:
      field.FFieldType = TFieldType::number;
      field.FMask = "+7(XXX)XXX-XX-XX";
      field.FFormat = "8[1][2][3][4][5][6][7][8][9][10]";
      break;
    case 1: field.FFieldType = TFieldType::number_float; break;
    case 2:
      field.FFieldType = TFieldType::enum_;
      for (int i = 0; i < 3; ++i) field.FEnum.push_back(TEnumItem{});
      for (size_t i = 0; i < field.FEnum.size(); ++i) {
        field.FEnum[i].FName = "Вариант " + std::to_string(i);
        field.FEnum[i].FValue = std::to_string(i);
      }
      break;
    default: field.FFieldType = TFieldType::text; break;
  }
  return field;
}

inline TRequest MakeRichRequest(int provider, const char* kind) {
  TRequest request;
  request.Url = "https://gateway.example.net/" + std::string(kind) + "/" + std::to_string(provider);
  // The braces hold the ids MakeRichField gives to fields 0 and 1; both exist because a provider
  // gets at least three fields.
  request.RequestParams = {{"ACCOUNT", "{field0}"}, {"NUMBER", "{field1}"}, {"SERVICE", std::to_string(provider)}};
  return request;
}

inline std::string ProviderId(int index) { return "op" + std::to_string(index); }

inline TServiceProviders MakeRichCatalog(int count) {
  // The C++ standard fixes the output of mt19937 for a given seed, and plain % keeps the results
  // independent of the library's distributions.
  std::mt19937 random(42);
  TServiceProviders catalog;
  for (int i = 0; i < count; ++i) {
    auto provider = std::make_unique<TServiceProvider>();
    provider->FId = ProviderId(i);
    provider->FName = "Оператор связи и ЖКХ №" + std::to_string(i);
    provider->FCid = i % 500;
    // Provider 100 gets {2, 1, 9}; below 7 the three numbers coincide, as in {3, 3, 3} for
    // provider 3.
    provider->FTTList = {i % 7, i % 11, i % 13};
    // The count is drawn once, ahead of the field draws: 3 plus a remainder of 0 to 2.
    for (int f = 0, n = 3 + static_cast<int>(random() % 3); f < n; ++f) {
      provider->FFields.push_back(MakeRichField(i, f, random));
    }
    provider->FCheckRequest = MakeRichRequest(i, "check");
    provider->FPaymentRequest = MakeRichRequest(i, "pay");
    provider->FStatusRequest = MakeRichRequest(i, "status");
    provider->FReceiptParams = {{"INN", "7707083893"}, {"BRAND", provider->FName}, {"PHONE", "8-800-000-00-00"}};
    provider->FRecTemplateFile = i % 10 == 0 ? "special.xml" : "";
    catalog.Add(std::move(provider));
  }
  return catalog;
}

}  // namespace halcyra::test
