#pragma once
// A host's equipment manager for tests: an automation object that records every call it
// receives (name, argument kinds as passed, BYREF-ness and values) and answers
// "GetAppProperty" from a table of application properties.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/automation/dispatch_object.h"
#include "platform/automation/variant.h"

namespace halcyra::test {

struct RecordedArgument {
  automation::VARTYPE vt = automation::VT_EMPTY;  // as passed, VT_BYREF included
  automation::Variant value;                      // references followed

  bool IsByRef() const { return (vt & automation::VT_BYREF) != 0; }
  automation::VARTYPE BaseKind() const { return static_cast<automation::VARTYPE>(vt & ~automation::VT_BYREF); }
};

struct RecordedCall {
  std::string name;
  std::vector<RecordedArgument> args;
};

class TestEquipmentManager : public automation::DispatchObject {
 public:
  // The methods a device may call.
  static const std::vector<std::string>& MethodNames();

  // "GetAppProperty" delivers these (true); an unknown name answers false.
  void SetAppProperty(const std::string& Name, const std::string& Value) { properties_[Name] = Value; }
  // The answer of a method; true for the boolean ones, "" for "InputDataDlg", 0 for
  // "MessageDlg" until set.
  void SetResult(const std::string& Method, automation::Variant Result) { results_[Method] = std::move(Result); }
  // The method answers DISP_E_EXCEPTION with this message.
  void SetFailure(const std::string& Method, const std::string& Message) { failures_[Method] = Message; }
  // Writes into every reference it receives, to show what the caller reads back.
  void SetOverwriteReferences(bool Overwrite) { overwrite_ = Overwrite; }
  // Runs when a call arrives, before it is answered (the call is already recorded).
  std::function<void(const RecordedCall&)> OnCall;

  const std::vector<RecordedCall>& Calls() const { return calls_; }
  std::vector<RecordedCall> CallsOf(const std::string& Method) const;
  void ClearCalls() { calls_.clear(); }

  automation::HRESULT GetTypeInfoCount(uint32_t* count) override;
  automation::HRESULT GetTypeInfo(uint32_t index, automation::LCID lcid, automation::ITypeInfo** typeInfo) override;
  automation::HRESULT GetIDsOfNames(const automation::Guid& iid, const char* const* names, uint32_t count,
                                    automation::LCID lcid, automation::DISPID* dispIds) override;
  automation::HRESULT Invoke(automation::DISPID dispId, const automation::Guid& iid, automation::LCID lcid,
                             uint16_t flags, automation::DISPPARAMS* params, automation::Variant* result,
                             automation::EXCEPINFO* excepInfo, uint32_t* argErr) override;

 private:
  automation::Variant Answer(const RecordedCall& call, const automation::DISPPARAMS& params);

  std::map<std::string, std::string> properties_;
  std::map<std::string, automation::Variant> results_;
  std::map<std::string, std::string> failures_;
  bool overwrite_ = false;
  std::vector<RecordedCall> calls_;
};

}  // namespace halcyra::test
