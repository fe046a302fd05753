#include "driver/terminal/base_service_terminal.h"

#include <utility>
#include <vector>

#include "driver/host/result_codes/result_codes.h"
#include "driver/host/array_items.h"
#include "driver/terminal/fixed_point_amount.h"
#include "driver/terminal/in_data.h"

namespace halcyra {

using automation::Currency;
using automation::Variant;

namespace {

using enum TInDataKind;

Variant MoneyValue(TMoney amount) { return Variant(Currency{amount.TenThousandths}); }

}  // namespace

// Adds the service methods to those TBaseDevice registers. The strings are the names hosts call,
// so their spelling, GetServiceComission included, is part of the interface and must not be
// changed along with a C++ name.
void TBaseServiceTerminal::RegisterMethods() {
  TBaseDevice::RegisterMethods();
  AddSpecificMethod("GetServiceCodes", &TBaseServiceTerminal::GetServiceCodesMethod);
  AddSpecificMethod("GetServiceGroups", &TBaseServiceTerminal::GetServiceGroupsMethod);
  AddSpecificMethod("GetServiceParams", &TBaseServiceTerminal::GetServiceParamsMethod);
  AddSpecificMethod("AuthorizeService", &TBaseServiceTerminal::AuthorizeServiceMethod);
  AddSpecificMethod("GetAuthorizationStatus", &TBaseServiceTerminal::GetAuthorizationStatusMethod);
  AddSpecificMethod("Settlement", &TBaseServiceTerminal::SettlementMethod);
  AddSpecificMethod("CancelServiceAuthorization", &TBaseServiceTerminal::CancelServiceAuthorizationMethod);
  AddSpecificMethod("GetAgentInfo", &TBaseServiceTerminal::GetAgentInfoMethod);
  AddSpecificMethod("GetServiceComission", &TBaseServiceTerminal::GetServiceComissionMethod);
  AddSpecificMethod("GetNeedIdentifyClient", &TBaseServiceTerminal::GetNeedIdentifyClientMethod);
  AddSpecificMethod("SetIdentifyClient", &TBaseServiceTerminal::SetIdentifyClientMethod);
}

void TBaseServiceTerminal::FillDeviceInfo() {
  // The base fills its part first, so that the type name set afterwards is the one that remains.
  TBaseDevice::FillDeviceInfo();
  MutableDeviceInfo().TypeName = "ServiceTerminal";
}

int32_t TBaseServiceTerminal::GetServiceCodesMethod(Variant&, Variant& OutData, int32_t TimeOut,
                                                    std::string& ResultDescription) {
  Variant codes;
  const int32_t code = GetServiceCodes(TimeOut, codes, ResultDescription);
  if (code == kResultOk) {
    // Moved in: a list initialiser would copy every code once more.
    std::vector<Variant> wrapped;
    wrapped.push_back(std::move(codes));
    OutData = Variant::Array(std::move(wrapped));
  }
  return code;
}

int32_t TBaseServiceTerminal::GetServiceGroupsMethod(Variant&, Variant& OutData, int32_t TimeOut,
                                                     std::string& ResultDescription) {
  Variant groups;
  const int32_t code = GetServiceGroups(TimeOut, groups, ResultDescription);
  if (code == kResultOk) {
    // Moved in: a list initialiser would copy the whole tree once more.
    std::vector<Variant> wrapped;
    wrapped.push_back(std::move(groups));
    OutData = Variant::Array(std::move(wrapped));
  }
  return code;
}

int32_t TBaseServiceTerminal::GetServiceParamsMethod(Variant& InData, Variant& OutData, int32_t TimeOut,
                                                     std::string& ResultDescription) {
  const auto in = FetchTyped(InData, {Text});
  // This test must come before (*in)[0], because in holds no elements to read when the fetch
  // fails.
  if (!in) return kResultBadInput;
  Variant params;
  const int32_t code = GetServiceParams((*in)[0].ToText(), TimeOut, params, ResultDescription);
  if (code == kResultOk) OutData = Variant::Array({params});
  return code;
}

int32_t TBaseServiceTerminal::AuthorizeServiceMethod(Variant& InData, Variant& OutData, int32_t TimeOut,
                                                     std::string& ResultDescription) {
  const auto in = FetchTyped(InData, {Text, Number, Number, Number, Array});
  if (!in) return kResultBadInput;
  std::string serviceCode;
  // Amount is passed on as it is: no driver reads it and its meaning is not fixed.
  double amount = 0;
  TMoney sum, sumAll;
  if (!ReadInData([&] {
        serviceCode = (*in)[0].ToText();
        amount = (*in)[1].ToDouble();
        sum = FixedPointAmount((*in)[2]);
        sumAll = FixedPointAmount((*in)[3]);
      })) {
    return kResultBadInput;
  }
  Variant result;
  const int32_t code = AuthorizeService(serviceCode, amount, sum, sumAll, (*in)[4], TimeOut, result, ResultDescription);
  if (code == kResultOk) OutData = result;
  return code;
}

// All three texts are optional: with only a service code in InData, session and reference reach
// the operation as empty strings, and it has to decide whether that is enough.
int32_t TBaseServiceTerminal::GetAuthorizationStatusMethod(Variant& InData, Variant& OutData, int32_t TimeOut,
                                                           std::string& ResultDescription) {
  std::string serviceCode, session, reference;
  if (!ReadInData([&] {
        serviceCode = ArrayItemText(InData, 0, "");
        session = ArrayItemText(InData, 1, "");
        reference = ArrayItemText(InData, 2, "");
      })) {
    return kResultBadInput;
  }
  int32_t status = 0;
  std::string statusText;
  const int32_t code =
      GetAuthorizationStatus(serviceCode, session, reference, TimeOut, status, statusText, ResultDescription);
  // The host reads the numeric status at index 0 and its text at index 1. This status is separate
  // from the method's return code, which says only whether the query itself worked.
  if (code == kResultOk) OutData = Variant::Array({status, statusText});
  return code;
}

// InData is not looked at, and the result becomes OutData unwrapped, as for AuthorizeService.
int32_t TBaseServiceTerminal::SettlementMethod(Variant&, Variant& OutData, int32_t TimeOut,
                                               std::string& ResultDescription) {
  Variant result;
  const int32_t code = Settlement(TimeOut, result, ResultDescription);
  if (code == kResultOk) OutData = result;
  return code;
}

int32_t TBaseServiceTerminal::CancelServiceAuthorizationMethod(Variant& InData, Variant& OutData, int32_t,
                                                               std::string& ResultDescription) {
  std::string text1, text2;
  int32_t number3 = 1;
  TMoney amount4, amount5;
  if (!ReadInData([&] {
        text1 = ArrayItemText(InData, 0, "");
        text2 = ArrayItemText(InData, 1, "");
        number3 = ArrayItemInt(InData, 2, 1);
        amount4 = ArrayItemAmount(InData, 3);
        amount5 = ArrayItemAmount(InData, 4);
      })) {
    return kResultBadInput;
  }
  std::string result1, result2, result3;
  const int32_t code =
      CancelServiceAuthorization(text1, text2, number3, amount4, amount5, result1, result2, result3, ResultDescription);
  if (code == kResultOk) OutData = Variant::Array({result1, result2, result3});
  return code;
}

int32_t TBaseServiceTerminal::GetAgentInfoMethod(Variant&, Variant& OutData, int32_t, std::string& ResultDescription) {
  TAgentInforamtion info;
  const int32_t code = GetAgentInfo(info, ResultDescription);
  if (code == kResultOk) {
    OutData = Variant::Array({info.Name, info.ID, info.Address, info.Phone, info.WWW, info.SupportPhone,
                              info.SupportEmail, info.INN, info.FIO, info.CurID, info.AdditionalInfo, info.Balance});
  }
  return code;
}

int32_t TBaseServiceTerminal::GetServiceComissionMethod(Variant& InData, Variant& OutData, int32_t,
                                                        std::string& ResultDescription) {
  std::string serviceCode;
  TMoney amount;
  if (!ReadInData([&] {
        serviceCode = RequiredText(InData, 0);
        amount = ArrayItemAmount(InData, 1);
      })) {
    return kResultBadInput;
  }
  TMoney comission1, comission2;
  const int32_t code = GetServiceComission(serviceCode, amount, comission1, comission2, ResultDescription);
  if (code == kResultOk) OutData = Variant::Array({MoneyValue(comission1), MoneyValue(comission2)});
  return code;
}

// Both texts are read without fallback values, and the answer is a single boolean at index 0.
int32_t TBaseServiceTerminal::GetNeedIdentifyClientMethod(Variant& InData, Variant& OutData, int32_t,
                                                          std::string& ResultDescription) {
  std::string text1, text2;
  if (!ReadInData([&] {
        text1 = RequiredText(InData, 0);
        text2 = RequiredText(InData, 1);
      })) {
    return kResultBadInput;
  }
  bool need = false;
  const int32_t code = GetNeedIdentifyClient(text1, text2, need, ResultDescription);
  if (code == kResultOk) OutData = Variant::Array({need});
  return code;
}

// Reads ten elements: texts at indexes 0 to 8, then a number at index 9. The operation has no
// outputs, so OutData is left untouched and the result code is the whole answer.
int32_t TBaseServiceTerminal::SetIdentifyClientMethod(Variant& InData, Variant&, int32_t,
                                                      std::string& ResultDescription) {
  TIdentifyClientFields fields;
  double number10 = 0;
  if (!ReadInData([&] {
        for (size_t i = 0; i < fields.size(); ++i) fields[i] = RequiredText(InData, static_cast<int32_t>(i));
        // The number's index follows from the array size, so changing kIdentifyClientFields also
        // moves where the host must put it.
        number10 = RequiredFloat(InData, static_cast<int32_t>(fields.size()));
      })) {
    return kResultBadInput;
  }
  return SetIdentifyClient(fields, number10, ResultDescription);
}

}  // namespace halcyra
