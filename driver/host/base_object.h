#pragma once
// Root of the driver's class tree: the automation object the host drives by name. It keeps the
// method table and answers GetIDsOfNames/Invoke by the host calling convention, keeps the
// settings table, and traces every call into the per-day debug log.
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "driver/host/debug_log.h"
#include "driver/host/method_table.h"
#include "driver/host/settings.h"
#include "platform/automation/dispatch_object.h"
#include "platform/automation/variant.h"

namespace halcyra {

class TBaseObject : public automation::DispatchObject {
 public:
  // Extension names get DispIDs from here on; calls at or beyond kMaxDispID are refused.
  static constexpr automation::DISPID kFirstExtDispID = 65535;
  static constexpr automation::DISPID kMaxDispID = 100000;

  TBaseObject();
  ~TBaseObject() override;

  // Automation entry points. Besides IDispatch the object hands out IMemberNames, its method
  // table's names for tools.
  automation::HRESULT QueryInterface(const automation::Guid& iid, void** object) override;
  automation::HRESULT GetTypeInfoCount(uint32_t* count) override;
  automation::HRESULT GetTypeInfo(uint32_t index, automation::LCID lcid, automation::ITypeInfo** typeInfo) override;
  automation::HRESULT GetIDsOfNames(const automation::Guid& iid, const char* const* Names, uint32_t NameCount,
                                    automation::LCID lcid, automation::DISPID* DispIDs) override;
  automation::HRESULT Invoke(automation::DISPID DispID, const automation::Guid& iid, automation::LCID lcid,
                             uint16_t Flags, automation::DISPPARAMS* Params, automation::Variant* VarResult,
                             automation::EXCEPINFO* ExcepInfo, uint32_t* ArgErr) override;

  // Writes the debug-log header; nothing here, the device base writes its lines.
  virtual void BeginDebugLog();
  // The description of a result code for the host; the table text here.
  virtual std::string GetDriverResultDescription(int32_t ResultCode);

  // Settings table.
  void AddSetting(const std::string& ID, TDataType ValueType, const automation::Variant& Default, bool ReadOnly,
                  const std::string& Name, const std::string& Description);
  automation::Variant GetSettingValue(std::string_view ID, bool Default = false) const;
  bool GetSettingValueBool(std::string_view ID) const;
  int32_t GetSettingValueInt(std::string_view ID) const;
  automation::Currency GetSettingValueCurr(std::string_view ID) const;
  double GetSettingValueDbl(std::string_view ID) const;
  automation::Date GetSettingValueDate(std::string_view ID) const;
  std::string GetSettingValueStr(std::string_view ID) const;
  SecretBytes GetSettingSecret(std::string_view ID) const;
  bool GetSettingReadOnly(std::string_view ID) const;
  void SetSettingValue(std::string_view ID, const automation::Variant& Value);
  void SetSettingValue(std::string_view ID, const TSettingValue& Value);
  void SetSettingText(std::string_view ID, std::string_view Text);
  void SetAllSettingsDefault();
  const std::vector<TSettingStruct>& Settings() const { return FSettingList.Items(); }
  const TSettingStruct* FindSetting(std::string_view ID) const { return FSettingList.Find(ID); }

  // Debug log.
  bool DebugLogEnabled() const { return FDebugLogEnabled; }
  void SetDebugLogEnabled(bool Value);
  void WriteDebugLog(std::string_view Caption, std::string_view Text);
  // A line that cannot be written is dropped; the caller goes on.
  void WriteDebugLine(std::string_view Caption, std::string_view Text, bool Raw);

  const std::string& InstanceID() const { return FInstanceID; }
  const TMethodArray& Methods() const { return FMethodList; }

  const TExtMethod& OnExtMethod() const { return FOnExtMethod; }
  void SetOnExtMethod(TExtMethod Handler) { FOnExtMethod = std::move(Handler); }

 protected:
  // Registration: a name registered again is rebound and keeps its DispID.
  TMethodStruct& FindOrAddMethod(std::string_view Name);
  void AddPrivateMethod(std::string_view Name, TPrivateMethod Handler);
  void AddPublicMethod(std::string_view Name, TPublicMethod Handler);
  void AddSpecificMethod(std::string_view Name, TPublicMethod Handler);

  // The same for member functions of a subclass; virtual handlers dispatch virtually.
  template <class T>
  void AddPrivateMethod(std::string_view Name, automation::Variant (T::*Handler)(automation::SafeArray&)) {
    AddPrivateMethod(Name, TPrivateMethod([self = static_cast<T*>(this), Handler](automation::SafeArray& params) {
                       return (self->*Handler)(params);
                     }));
  }
  template <class T>
  void AddPublicMethod(std::string_view Name,
                       int32_t (T::*Handler)(automation::Variant&, automation::Variant&, int32_t, std::string&)) {
    AddPublicMethod(Name, BindPublic(Handler));
  }
  template <class T>
  void AddSpecificMethod(std::string_view Name,
                         int32_t (T::*Handler)(automation::Variant&, automation::Variant&, int32_t, std::string&)) {
    AddSpecificMethod(Name, BindPublic(Handler));
  }

  // Extra data a public handler leaves for its error payload.
  automation::Variant& ExtData() { return FExtData; }

  TDebugLog& DebugLog() { return FDebugLog; }

  // The setting's value never reaches the debug log (call traces show it masked), is kept in
  // secret storage, and the object's own copies of it in a settings exchange are wiped.
  void MarkSecretSetting(std::string_view ID) {
    FSecretSettingIDs.emplace_back(ID);
    FSettingList.MarkSecret(ID);
  }

 private:
  template <class T>
  TPublicMethod BindPublic(int32_t (T::*Handler)(automation::Variant&, automation::Variant&, int32_t, std::string&)) {
    return [self = static_cast<T*>(this), Handler](automation::Variant& in, automation::Variant& out, int32_t timeOut,
                                                   std::string& description) {
      return (self->*Handler)(in, out, timeOut, description);
    };
  }

  bool IsKnownDispID(automation::DISPID DispID) const;
  bool IsExtensionCall(automation::DISPID DispID) const;
  bool IsPublicCall(automation::DISPID DispID) const;  // requires IsKnownDispID
  // Refuses a call arriving on another thread than the object's own, touching nothing that
  // thread may be using; records it in the debug log.
  automation::HRESULT RefuseForeignThread(std::string_view EntryPoint);
  automation::HRESULT DispatchCall(automation::DISPID DispID, automation::SafeArray& Args, bool InputRefused,
                                   automation::Variant& Result);
  automation::HRESULT LookUpName(std::string_view Name, automation::DISPID& DispID);
  // With InputRefused the handler does not run and the call answers 1004.
  automation::HRESULT PublicCall(const std::string& Name, const TPublicMethod& Handler, automation::SafeArray& Args,
                                 bool InputRefused, automation::Variant& Result);
  automation::HRESULT PrivateCall(const std::string& Name, const TPrivateMethod& Handler, automation::SafeArray& Args,
                                  automation::Variant& Result);
  automation::Variant ErrorOutData(int32_t Code, std::string Description) const;
  void ReportException(automation::EXCEPINFO* ExcepInfo, int32_t Code);
  // One part of a call's trace line: the prefix, then the value's text, secret settings masked
  // unless told not to.
  struct TTracePart {
    std::string_view Prefix;
    const automation::Variant& Value;
    bool Masked = true;
  };
  // The line of a call: caption Mark + Name, text the parts one after another (at most two).
  void WriteCallTrace(std::string_view Mark, std::string_view Name, std::initializer_list<TTracePart> Parts);

  std::deque<std::string> FExtMethodList;  // grows at its end only, so held names stay put
  automation::Variant FExtData;
  TExtMethod FOnExtMethod;
  std::string FInstanceID;
  TMethodArray FMethodList;
  TSettingList FSettingList;
  bool FDebugLogEnabled = false;
  TDebugLog FDebugLog;
  std::vector<std::string> FSecretSettingIDs;
};

}  // namespace halcyra
