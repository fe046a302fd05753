/*
 * Implements a scripted automation object behind the dispatch interface. A name resolves to its
 * index in a fixed list; a call by that index is recorded, shown to the callback, then failed or
 * answered. Configured properties, results and failures stay in force from call to call.
 */
#include "tests/device/test_equipment_manager.h"

#include <algorithm>

namespace halcyra::test {

using namespace automation;

const std::vector<std::string>& TestEquipmentManager::MethodNames() {
  static const std::vector<std::string> names = {"GetAppProperty", "DataEvent",  "ErrorEvent", "TaskState",
                                                 "InputDataDlg",   "MessageDlg", "WriteLog"};
  return names;
}

std::vector<RecordedCall> TestEquipmentManager::CallsOf(const std::string& Method) const {
  std::vector<RecordedCall> calls;
  std::ranges::copy_if(calls_, std::back_inserter(calls), [&](const RecordedCall& c) { return c.name == Method; });
  return calls;
}

HRESULT TestEquipmentManager::GetTypeInfoCount(uint32_t* count) {
  *count = 0;
  return S_OK;
}

HRESULT TestEquipmentManager::GetTypeInfo(uint32_t, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT TestEquipmentManager::GetIDsOfNames(const Guid&, const char* const* names, uint32_t count, LCID,
                                            DISPID* dispIds) {
  // The method name is read from names[0], so an empty list has to be refused first.
  if (count == 0) return E_INVALIDARG;
  const auto& known = MethodNames();
  const auto it = std::ranges::find(known, std::string(names[0]));
  if (it == known.end()) {
    dispIds[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  // The id is the position in the list, so "DataEvent" gets 1 and Invoke can index straight back
  // to the name.
  dispIds[0] = static_cast<DISPID>(it - known.begin());
  return S_OK;
}

HRESULT TestEquipmentManager::Invoke(DISPID dispId, const Guid&, LCID, uint16_t, DISPPARAMS* params, Variant* result,
                                     EXCEPINFO* excepInfo, uint32_t*) {
  const auto& known = MethodNames();
  if (dispId < 0 || static_cast<size_t>(dispId) >= known.size()) return DISP_E_MEMBERNOTFOUND;
  RecordedCall call{known[static_cast<size_t>(dispId)], {}};
  // Dispatch arguments arrive last first; counting down restores the written order, so with three
  // arguments rgvarg[2] becomes args[0]. With none the loop body does not run.
  for (uint32_t i = params->cArgs; i-- > 0;) call.args.push_back({params->rgvarg[i].vt(), params->rgvarg[i].Value()});
  // Recording comes before the failure check, so failing calls are counted too. The callback gets
  // the local copy, which stays valid even if it clears the list.
  calls_.push_back(call);
  if (OnCall) OnCall(call);

  if (const auto failure = failures_.find(call.name); failure != failures_.end()) {
    if (excepInfo) {
      excepInfo->scode = E_FAIL;
      excepInfo->bstrSource = "TestEquipmentManager";
      excepInfo->bstrDescription = failure->second;
    }
    return DISP_E_EXCEPTION;
  }
  const Variant answer = Answer(call, *params);
  // "GetAppProperty" is exempt because its reference already carries the property value that
  // Answer delivered; writing 777 there would destroy it.
  if (overwrite_ && call.name != "GetAppProperty") {
    for (uint32_t i = 0; i < params->cArgs; ++i) {
      if (params->rgvarg[i].IsByRef()) params->rgvarg[i].SetReferenced(Variant(int32_t{777}));
    }
  }
  if (result) *result = answer;
  return S_OK;
}

Variant TestEquipmentManager::Answer(const RecordedCall& call, const DISPPARAMS& params) {
  if (call.name == "GetAppProperty") {
    if (call.args.size() < 3) return Variant(false);
    const auto property = properties_.find(call.args[1].value.ToText());
    if (property == properties_.end()) return Variant(false);
    // The third argument; a host can only deliver through a reference.
    if (params.rgvarg[0].IsByRef()) params.rgvarg[0].SetReferenced(Variant(property->second));
    return Variant(true);
  }
  // A configured result takes precedence over the defaults below.
  if (const auto set = results_.find(call.name); set != results_.end()) return set->second;
  if (call.name == "InputDataDlg") return Variant("");
  if (call.name == "MessageDlg") return Variant(int32_t{0});
  return Variant(true);
}

}  // namespace halcyra::test
