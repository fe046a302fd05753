/*
 * Replaces only the operations, so the base class still reads the host's InData and packs OutData
 * around them. A test sets the switches and the answer before a call; the override fills its
 * output parameters and ends in Record, which keeps name and inputs and returns the chosen answer.
 * Each recorded call overwrites the notes of the one before. Nothing here empties them, so a test
 * that wants to prove that no operation ran must clear them itself first.
 */
#pragma once
// A service terminal whose operations record their inputs and answer fixed outputs, or fall
// back to the base class when `implemented` is false.
#include <string>
#include <vector>

#include "driver/terminal/base_service_terminal.h"

namespace halcyra::test {

class RecordingTerminal : public TBaseServiceTerminal {
 public:
  using Variant = automation::Variant;
  using Currency = automation::Currency;

  // When false, an override returns before it gets to Record, so operation and args keep their
  // earlier values.
  bool implemented = true;
  // Returned by Record. The outputs are filled whatever this is, so a non-zero code also tests
  // that the caller discards them.
  int32_t answer = 0;
  // Replaces the description passed in by the caller on each recorded call, also when no text was
  // set.
  std::string answerText;
  std::string operation;      // the last operation called
  std::vector<Variant> args;  // its inputs, TimeOut last where it has one

  int32_t GetServiceCodes(int32_t TimeOut, Variant& Codes, std::string& D) override {
    if (!implemented) return TBaseServiceTerminal::GetServiceCodes(TimeOut, Codes, D);
    Codes = "codes";
    return Record("GetServiceCodes", {TimeOut}, D);
  }
  int32_t GetServiceParams(const std::string& ServiceCode, int32_t TimeOut, Variant& Params, std::string& D) override {
    if (!implemented) return TBaseServiceTerminal::GetServiceParams(ServiceCode, TimeOut, Params, D);
    Params = "params";
    return Record("GetServiceParams", {ServiceCode, TimeOut}, D);
  }
  int32_t GetServiceGroups(int32_t TimeOut, Variant& Groups, std::string& D) override {
    if (!implemented) return TBaseServiceTerminal::GetServiceGroups(TimeOut, Groups, D);
    Groups = "groups";
    return Record("GetServiceGroups", {TimeOut}, D);
  }
  // Sum and SumAll are recorded as currency, so args can be compared directly with currency
  // variants. Amount stays a double, which is why an integer 1 in InData turns up as 1.0.
  int32_t AuthorizeService(const std::string& ServiceCode, double Amount, TMoney Sum, TMoney SumAll,
                           const Variant& Params, int32_t TimeOut, Variant& Result, std::string& D) override {
    if (!implemented) {
      return TBaseServiceTerminal::AuthorizeService(ServiceCode, Amount, Sum, SumAll, Params, TimeOut, Result, D);
    }
    Result = Variant::Array({"session", "", "", "receipt"});
    return Record("AuthorizeService", {ServiceCode, Amount, Money(Sum), Money(SumAll), Params, TimeOut}, D);
  }
  int32_t GetAuthorizationStatus(const std::string& ServiceCode, const std::string& Session,
                                 const std::string& Reference, int32_t TimeOut, int32_t& Status,
                                 std::string& StatusText, std::string& D) override {
    if (!implemented) {
      return TBaseServiceTerminal::GetAuthorizationStatus(ServiceCode, Session, Reference, TimeOut, Status, StatusText,
                                                          D);
    }
    Status = 2;
    StatusText = "Платеж проверен";
    return Record("GetAuthorizationStatus", {ServiceCode, Session, Reference, TimeOut}, D);
  }
  int32_t Settlement(int32_t TimeOut, Variant& Result, std::string& D) override {
    if (!implemented) return TBaseServiceTerminal::Settlement(TimeOut, Result, D);
    Result = "settled";
    return Record("Settlement", {TimeOut}, D);
  }
  // There is no time-out here, so args ends with the fifth input.
  int32_t CancelServiceAuthorization(const std::string& Text1, const std::string& Text2, int32_t Number3,
                                     TMoney Amount4, TMoney Amount5, std::string& Result1, std::string& Result2,
                                     std::string& Result3, std::string& D) override {
    if (!implemented) {
      return TBaseServiceTerminal::CancelServiceAuthorization(Text1, Text2, Number3, Amount4, Amount5, Result1, Result2,
                                                              Result3, D);
    }
    Result1 = "r1";
    Result2 = "r2";
    Result3 = "r3";
    return Record("CancelServiceAuthorization", {Text1, Text2, Number3, Money(Amount4), Money(Amount5)}, D);
  }
  int32_t GetAgentInfo(TAgentInforamtion& Info, std::string& D) override {
    if (!implemented) return TBaseServiceTerminal::GetAgentInfo(Info, D);
    // The values fill the twelve fields by position, and OutData is expected in this same order.
    // Distinct values make a swapped pair visible; the last one is 1.2345 as currency.
    Info = {"name",         "id",  "address", "phone", "www",  "support phone",
            "support mail", "inn", "fio",     "RUB",   "more", Currency{12345}};
    return Record("GetAgentInfo", {}, D);
  }
  int32_t GetServiceComission(const std::string& ServiceCode, TMoney Amount, TMoney& Comission1, TMoney& Comission2,
                              std::string& D) override {
    if (!implemented) return TBaseServiceTerminal::GetServiceComission(ServiceCode, Amount, Comission1, Comission2, D);
    // 1 and 2.5 in ten-thousandths, different from each other so that swapped outputs would show.
    Comission1 = TMoney{10000};
    Comission2 = TMoney{25000};
    return Record("GetServiceComission", {ServiceCode, Money(Amount)}, D);
  }
  int32_t GetNeedIdentifyClient(const std::string& Text1, const std::string& Text2, bool& Need,
                                std::string& D) override {
    if (!implemented) return TBaseServiceTerminal::GetNeedIdentifyClient(Text1, Text2, Need, D);
    Need = true;
    return Record("GetNeedIdentifyClient", {Text1, Text2}, D);
  }
  int32_t SetIdentifyClient(const TIdentifyClientFields& Fields, double Number10, std::string& D) override {
    if (!implemented) return TBaseServiceTerminal::SetIdentifyClient(Fields, Number10, D);
    // Puts the number behind the copied fields, which gives args the layout of the InData array:
    // f0 to f8, then for example 2.25.
    std::vector<Variant> inputs(Fields.begin(), Fields.end());
    inputs.emplace_back(Number10);
    return Record("SetIdentifyClient", std::move(inputs), D);
  }

 private:
  // Both types count ten-thousandths, so the integer is carried over as it is. No double is
  // involved, and 9007199254740993 keeps its last digit.
  static Variant Money(TMoney amount) { return Variant(Currency{amount.TenThousandths}); }

  // Each override calls this last, after setting its outputs, and returns its result. The inputs
  // come by value and are moved into args, so the list outlives the call and can be read by the
  // test afterwards.
  int32_t Record(const char* name, std::vector<Variant> inputs, std::string& description) {
    operation = name;
    args = std::move(inputs);
    description = answerText;
    return answer;
  }
};

}  // namespace halcyra::test
