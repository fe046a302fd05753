#include "driver/host/base_object.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "driver/host/result_codes/result_codes.h"
#include "driver/host/array_items.h"
#include "driver/host/driver_error.h"
#include "platform/text/ascii_case.h"
#include "driver/host/exception_text.h"
#include "driver/host/invoke_arguments.h"
#include "driver/host/member_names.h"
#include "driver/host/secret_settings.h"
#include "driver/host/value_text.h"

namespace halcyra {

using namespace automation;

namespace {

// TimeOut must be of an integer kind; booleans count, floating and text values do not.
bool IsIntegerTimeOut(const Variant& timeOut) { return timeOut.IsInteger() || timeOut.Kind() == VT_BOOL; }

// Applied before the duplicate search in FindOrAddMethod, so two names that agree in their first
// kMaxNameLength bytes share one entry.
std::string CutName(std::string_view name) {
  return std::string(name.substr(0, std::min(name.size(), TMethodStruct::kMaxNameLength)));
}

}  // namespace

// Each object draws its own GUID, which goes into its log lines and tells apart several objects
// writing to the same day's file.
TBaseObject::TBaseObject() : FInstanceID(Guid::Generate().ToString()) {}

TBaseObject::~TBaseObject() = default;

// ---- registration ----

TMethodStruct& TBaseObject::FindOrAddMethod(std::string_view Name) {
  const std::string name = CutName(Name);
  const auto it =
      std::ranges::find_if(FMethodList, [&](const TMethodStruct& m) { return SameTextAscii(m.Name, name); });
  if (it != FMethodList.end()) return *it;
  TMethodStruct& entry = FMethodList.emplace_back();
  entry.Name = name;
  return entry;
}

void TBaseObject::AddPrivateMethod(std::string_view Name, TPrivateMethod Handler) {
  TMethodStruct& entry = FindOrAddMethod(Name);
  entry.IsPublic = false;
  entry.IsSpecific = false;
  entry.Method = std::make_shared<const TPrivateMethod>(std::move(Handler));
}

void TBaseObject::AddPublicMethod(std::string_view Name, TPublicMethod Handler) {
  TMethodStruct& entry = FindOrAddMethod(Name);
  entry.IsPublic = true;
  entry.IsSpecific = false;
  entry.Method = std::make_shared<const TPublicMethod>(std::move(Handler));
}

void TBaseObject::AddSpecificMethod(std::string_view Name, TPublicMethod Handler) {
  TMethodStruct& entry = FindOrAddMethod(Name);
  entry.IsPublic = true;
  entry.IsSpecific = true;
  entry.Method = std::make_shared<const TPublicMethod>(std::move(Handler));
}

// ---- automation entry points ----

HRESULT TBaseObject::QueryInterface(const automation::Guid& iid, void** object) {
  if (object != nullptr && iid == automation::IID_IMemberNames) {
    *object = NewMemberNames(*this);
    return automation::S_OK;
  }
  return DispatchObject::QueryInterface(iid, object);
}

HRESULT TBaseObject::GetTypeInfoCount(uint32_t* count) {
  if (!HomeApartment().IsCurrentThread()) return RefuseForeignThread("GetTypeInfoCount");
  if (!count) return E_INVALIDARG;
  *count = 0;
  return S_OK;
}

HRESULT TBaseObject::GetTypeInfo(uint32_t, LCID, ITypeInfo** typeInfo) {
  if (typeInfo) *typeInfo = nullptr;
  if (!HomeApartment().IsCurrentThread()) return RefuseForeignThread("GetTypeInfo");
  return E_NOTIMPL;
}

HRESULT TBaseObject::GetIDsOfNames(const Guid&, const char* const* Names, uint32_t NameCount, LCID, DISPID* DispIDs) {
  if (!HomeApartment().IsCurrentThread()) return RefuseForeignThread("GetIDsOfNames");
  if (!Names || !DispIDs || NameCount == 0) return E_INVALIDARG;
  DispIDs[0] = DISPID_UNKNOWN;
  if (!Names[0]) return E_INVALIDARG;
  try {
    return LookUpName(Names[0], DispIDs[0]);
  } catch (...) {
    return E_OUTOFMEMORY;  // the extension list could not grow
  }
}

HRESULT TBaseObject::LookUpName(std::string_view name, DISPID& DispID) {
  for (size_t i = 0; i < FMethodList.size(); ++i) {
    if (SameTextAscii(FMethodList[i].Name, name)) {
      DispID = static_cast<DISPID>(i);
      return S_OK;
    }
  }
  if (!FOnExtMethod) return E_NOTIMPL;
  const auto it = std::ranges::find_if(FExtMethodList, [&](const std::string& n) { return SameTextAscii(n, name); });
  const size_t position = static_cast<size_t>(it - FExtMethodList.begin());
  if (it == FExtMethodList.end()) FExtMethodList.emplace_back(name);
  DispID = kFirstExtDispID + static_cast<DISPID>(position);
  return S_OK;
}

bool TBaseObject::IsExtensionCall(DISPID DispID) const {
  // Extension numbers count as known only while a handler is set; clearing OnExtMethod makes those
  // already given out fail with DISP_E_MEMBERNOTFOUND.
  return DispID >= kFirstExtDispID && FOnExtMethod &&
         static_cast<size_t>(DispID - kFirstExtDispID) < FExtMethodList.size();
}

bool TBaseObject::IsPublicCall(DISPID DispID) const {
  return IsExtensionCall(DispID) || FMethodList[static_cast<size_t>(DispID)].IsPublic;
}

bool TBaseObject::IsKnownDispID(DISPID DispID) const {
  // The test for negative numbers also catches DISPID_UNKNOWN (-1), which a failed lookup leaves
  // behind.
  return IsExtensionCall(DispID) || (DispID >= 0 && static_cast<size_t>(DispID) < FMethodList.size());
}

HRESULT TBaseObject::Invoke(DISPID DispID, const Guid&, LCID, uint16_t Flags, DISPPARAMS* Params, Variant* VarResult,
                            EXCEPINFO* ExcepInfo, uint32_t*) {
  if (!HomeApartment().IsCurrentThread()) return RefuseForeignThread("Invoke DispID=" + std::to_string(DispID));
  if (DispID >= kMaxDispID || !(Flags & DISPATCH_METHOD)) return E_FAIL;
  if (!IsKnownDispID(DispID)) return DISP_E_MEMBERNOTFOUND;
  if (!Params || (Params->cArgs > 0 && !Params->rgvarg)) return E_INVALIDARG;
  // The host may drop its last reference inside a callback of this call ("Init" asking the
  // equipment manager); the object stays whole until the call has answered.
  const ComPtr<TBaseObject> self(this);
  // Decided before the handler runs: it may rebind its own entry.
  const bool isPublic = IsPublicCall(DispID);
  const TWriteBack writeBack = isPublic ? TWriteBack::OutDataOnly : TWriteBack::AllArguments;
  try {
    TArgumentArray args = BuildArgumentArray(*Params);
    Variant argsValue(std::move(args.Values));
    const TSecretSettingsWipe wipeArgs(argsValue, FSecretSettingIDs);
    SafeArray& values = argsValue.AsArray();
    if (args.Refused && !isPublic) throw BadInputError(RefusedArgumentsText());
    Variant result;
    const HRESULT hr = DispatchCall(DispID, values, args.Refused, result);
    if (hr != S_OK) return hr;
    // The result goes first: an argument that cannot take its value must not cost the caller
    // the outcome of a handler that ran (a sale).
    if (VarResult) *VarResult = std::move(result);
    WriteBackArguments(values, *Params, writeBack);
    return S_OK;
  } catch (const BadInputError&) {
    ReportException(ExcepInfo, kResultBadInput);
    return DISP_E_EXCEPTION;
  } catch (...) {
    ReportException(ExcepInfo, kResultUnknownError);
    return DISP_E_EXCEPTION;
  }
}

HRESULT TBaseObject::RefuseForeignThread(std::string_view EntryPoint) {
  try {
    WriteDebugLog("WRONG THREAD", std::string(EntryPoint) + ": вызов из чужого потока отклонён (" +
                                      HomeApartment().ForeignCallText() + ")");
  } catch (...) {
    // Refused all the same; the line is only a record.
  }
  return RPC_E_WRONG_THREAD;
}

void TBaseObject::ReportException(EXCEPINFO* ExcepInfo, int32_t Code) {
  const ExceptionText error = DescribeCurrentException();
  if (ExcepInfo) {
    *ExcepInfo = EXCEPINFO{};
    ExcepInfo->scode = Code;
    ExcepInfo->bstrDescription = error.message;
    ExcepInfo->bstrSource = error.className;
  }
  if (!FDebugLogEnabled) return;
  try {
    WriteDebugLog("EXCEPTION", error.className + ": " + error.message);
  } catch (...) {
    // The call already fails with this error; a log that cannot be written adds nothing.
  }
}

HRESULT TBaseObject::DispatchCall(DISPID DispID, SafeArray& Args, bool InputRefused, Variant& Result) {
  // A handler may re-enter the object, register methods, ask for new extension names, rebind its
  // own entry or replace OnExtMethod while it runs: names are held where the growing tables
  // leave them, handlers are held by a share of their own.
  if (IsExtensionCall(DispID)) {
    const std::string& name = FExtMethodList[static_cast<size_t>(DispID - kFirstExtDispID)];
    const TPublicMethod handler = [extension = FOnExtMethod, &name](Variant& in, Variant& out, int32_t timeOut,
                                                                    std::string& description) {
      return extension(name, in, out, timeOut, description);
    };
    return PublicCall(name, handler, Args, InputRefused, Result);
  }
  const TMethodStruct& entry = FMethodList[static_cast<size_t>(DispID)];
  if (entry.IsPublic) {
    const auto handler = std::get<std::shared_ptr<const TPublicMethod>>(entry.Method);
    return PublicCall(entry.Name, *handler, Args, InputRefused, Result);
  }
  const auto handler = std::get<std::shared_ptr<const TPrivateMethod>>(entry.Method);
  return PrivateCall(entry.Name, *handler, Args, Result);
}

HRESULT TBaseObject::PublicCall(const std::string& Name, const TPublicMethod& Handler, SafeArray& Args,
                                bool InputRefused, Variant& Result) {
  Variant InData, OutData, TimeOut;
  const TSecretSettingsWipe wipeIn(InData, FSecretSettingIDs), wipeOut(OutData, FSecretSettingIDs);
  // The arguments are the call's own copies: taken, not copied once more.
  TakeArrayItems(Args, {&InData, &OutData, &TimeOut});
  OutData = Variant();
  FExtData = Variant();
  WriteCallTrace("> ", Name, {{"InData: ", InData}});

  HRESULT hr = S_OK;
  if (!IsIntegerTimeOut(TimeOut)) {
    hr = E_INVALIDARG;
  } else {
    const int32_t timeOut = TimeOut.ToInt32();
    std::string description;
    int32_t code;
    if (InputRefused) {
      code = kResultBadInput;
      description = RefusedArgumentsText();
    } else {
      try {
        code = Handler(InData, OutData, timeOut, description);
      } catch (const std::exception& e) {
        code = kResultUnknownError;
        description = e.what();
      }
    }
    if (code != kResultOk) {
      if (description.empty()) description = GetDriverResultDescription(code);
      OutData = ErrorOutData(code, std::move(description));
    }
    Result = Variant(code == kResultOk);
  }
  // Traced before it moves to the caller: a long list is handed over, not copied.
  WriteCallTrace("< ", Name, {{"Result=", Result, false}, {"; OutData: ", OutData}});
  if (hr == S_OK && Args.Count(1) > 1) Args[1] = std::move(OutData);
  return hr;
}

HRESULT TBaseObject::PrivateCall(const std::string& Name, const TPrivateMethod& Handler, SafeArray& Args,
                                 Variant& Result) {
  // Traced through a reference, as the masking copies an array behind one: the arguments are
  // the caller's.
  WriteCallTrace("> ", Name, {{"Params: ", Variant::ByRef(Args)}});
  try {
    Result = Handler(Args);
  } catch (const std::exception& e) {
    WriteDebugLog("EXCEPTION", e.what());
    throw;
  }
  WriteCallTrace("< ", Name, {{"Result=", Result, false}, {"; Params: ", Variant::ByRef(Args)}});
  return S_OK;
}

Variant TBaseObject::ErrorOutData(int32_t Code, std::string Description) const {
  // Built in place: a list made from braces would copy its values once more.
  std::vector<Variant> items;
  items.reserve(FExtData.IsEmpty() ? 2 : 3);
  items.emplace_back(Code);
  items.emplace_back(Description.empty() ? ResultCodeText(Code, "") : std::move(Description));
  if (!FExtData.IsEmpty()) items.push_back(FExtData);
  return Variant::Array(std::move(items));
}

// ---- virtual hooks ----

void TBaseObject::BeginDebugLog() {}

// PublicCall comes here when a handler fails without a text of its own, so an override changes
// what the host reads in the error array.
std::string TBaseObject::GetDriverResultDescription(int32_t ResultCode) { return ResultCodeText(ResultCode, ""); }

// ---- debug log ----

void TBaseObject::SetDebugLogEnabled(bool Value) {
  // Only a real change from off to on calls BeginDebugLog, so enabling twice gives one header. The
  // flag is already set when the hook runs.
  if (Value == FDebugLogEnabled) return;
  FDebugLogEnabled = Value;
  if (Value) BeginDebugLog();
}

// Made in the line itself, sized once: the trace of a long list is neither made twice nor
// copied. A value is copied for masking only when it holds a secret.
void TBaseObject::WriteCallTrace(std::string_view Mark, std::string_view Name,
                                 std::initializer_list<TTracePart> Parts) {
  constexpr size_t kMaxParts = 2;
  if (Parts.size() > kMaxParts) throw std::logic_error("a call trace has at most two parts");
  std::optional<Variant> masked[kMaxParts];
  const Variant* shown[kMaxParts] = {};
  size_t textSize = 0;
  for (size_t i = 0; const TTracePart& part : Parts) {
    shown[i] = &part.Value;
    if (part.Masked && HoldsSecretSettings(part.Value, FSecretSettingIDs)) {
      shown[i] = &masked[i].emplace(MaskSecretSettings(part.Value, FSecretSettingIDs));
    }
    textSize += part.Prefix.size() + LogTextBound(*shown[i++]);
  }
  // The caption on the stack when it fits: every call writes two, and method names are short.
  char stackCaption[64];
  std::string longCaption;
  std::string_view caption;
  if (Mark.size() + Name.size() > sizeof stackCaption) {
    caption = longCaption.append(Mark).append(Name);
  } else {
    char* end = std::copy(Name.begin(), Name.end(), std::copy(Mark.begin(), Mark.end(), stackCaption));
    caption = std::string_view(stackCaption, static_cast<size_t>(end - stackCaption));
  }
  TDebugLine line = FDebugLog.BeginLine(FInstanceID, caption, textSize);
  for (size_t i = 0; const TTracePart& part : Parts) {
    line.Text().append(part.Prefix);
    AppendSizedLogText(line.Text(), *shown[i++]);
  }
  // The log only watches, as WriteDebugLine says.
  try {
    FDebugLog.WriteLine(line);
  } catch (...) {}
}

void TBaseObject::WriteDebugLog(std::string_view Caption, std::string_view Text) {
  WriteDebugLine(Caption, Text, false);
}

void TBaseObject::WriteDebugLine(std::string_view Caption, std::string_view Text, bool Raw) {
  // The log only watches: a full disk or a vanished folder must not turn a sale into a failure.
  try {
    FDebugLog.WriteLine(FInstanceID, Caption, Text, Raw);
  } catch (...) {}
}

// ---- settings ----

void TBaseObject::AddSetting(const std::string& ID, TDataType ValueType, const Variant& Default, bool ReadOnly,
                             const std::string& Name, const std::string& Description) {
  FSettingList.AddSetting(ID, ValueType, Default, ReadOnly, Name, Description);
}
Variant TBaseObject::GetSettingValue(std::string_view ID, bool Default) const {
  return FSettingList.GetSettingValue(ID, Default);
}
bool TBaseObject::GetSettingValueBool(std::string_view ID) const { return FSettingList.GetSettingValueBool(ID); }
int32_t TBaseObject::GetSettingValueInt(std::string_view ID) const { return FSettingList.GetSettingValueInt(ID); }
Currency TBaseObject::GetSettingValueCurr(std::string_view ID) const { return FSettingList.GetSettingValueCurr(ID); }
double TBaseObject::GetSettingValueDbl(std::string_view ID) const { return FSettingList.GetSettingValueDbl(ID); }
Date TBaseObject::GetSettingValueDate(std::string_view ID) const { return FSettingList.GetSettingValueDate(ID); }
std::string TBaseObject::GetSettingValueStr(std::string_view ID) const { return FSettingList.GetSettingValueStr(ID); }
SecretBytes TBaseObject::GetSettingSecret(std::string_view ID) const { return FSettingList.GetSettingSecret(ID); }
bool TBaseObject::GetSettingReadOnly(std::string_view ID) const { return FSettingList.GetSettingReadOnly(ID); }
void TBaseObject::SetSettingValue(std::string_view ID, const Variant& Value) {
  FSettingList.SetSettingValue(ID, Value);
}
void TBaseObject::SetSettingValue(std::string_view ID, const TSettingValue& Value) {
  FSettingList.SetSettingValue(ID, Value);
}
void TBaseObject::SetSettingText(std::string_view ID, std::string_view Text) { FSettingList.SetSettingText(ID, Text); }
void TBaseObject::SetAllSettingsDefault() { FSettingList.SetAllSettingsDefault(); }

}  // namespace halcyra
