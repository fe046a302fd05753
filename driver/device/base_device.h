#pragma once
// The common base of an equipment driver object: the host methods every device answers
// (connect, identify, exchange settings, switch on and off, check, settings window), the
// device's settings table and state, its device information, the calls back to the host's
// equipment manager, and the hooks a concrete driver fills in.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/device/device_records.h"
#include "driver/device/focus_stack.h"
#include "driver/device/settings_window.h"
#include "driver/device/window_system.h"
#include "driver/host/base_object.h"
#include "driver/host/device_info.h"

namespace halcyra {

class THiddenWindow;

class TBaseDevice : public TBaseObject {
 public:
  TBaseDevice();
  ~TBaseDevice() override;

  // Creation: debug-log header, hidden window, the driver's own objects, device information,
  // method and settings tables.
  void Initialize() override;
  // Teardown while the object is whole: switch off, hidden window, the driver's own objects.
  void BeforeDestroy() noexcept override;
  void BeginDebugLog() override;

  // ---- properties ----
  TDeviceState DeviceState() const { return FDeviceState; }
  const TDeviceInfoStruct& DeviceInfo() const { return FDeviceInfo; }
  const automation::Variant& EqManager() const { return FEqManager; }
  const std::string& DeviceID() const { return FDeviceID; }
  const std::string& DeviceFolder() const { return FDeviceFolder; }
  const std::string& Language() const { return FLanguage; }
  TWindowHandle DeviceHandle() const;
  bool Enabled() const { return FDeviceState == dsEnabled; }
  void SetEnabled(bool Value);
  int32_t DefaultTimeOut() const;
  void SetDefaultTimeOut(int32_t Value);
  bool EventLogEnabled() const;
  void SetEventLogEnabled(bool Value);
  int32_t SettingsCount() const;
  int32_t AddActionsCount() const;
  std::string ModelFolder() const { return GetModelFolder(); }
  // The entry at Index, or null outside 0..count-1.
  const TSettingStruct* GetSetting(int32_t Index) const;
  // Indexed writes have no effect; values change through SetSettingValue.
  void SetSetting(int32_t Index, const automation::Variant& Value);
  const TAdditionalAction* GetAddAction(int32_t Index) const;
  const std::vector<TWindowHandle>& FocusWindows() const { return FWindows.Windows(); }

  // ---- virtual operations ----
  virtual int32_t EnableMethod(automation::Variant& InData, automation::Variant& OutData, int32_t TimeOut,
                               std::string& ResultDescription);
  // DoDisable; on success the state becomes dsInited.
  virtual int32_t Disable(std::string& ResultDescription);
  virtual int32_t DisableMethod(automation::Variant& InData, automation::Variant& OutData, int32_t TimeOut,
                                std::string& ResultDescription);
  virtual void RegisterSettings();
  virtual void RegisterMethods();
  // After "SetSettings" applied values and after the settings window closed.
  virtual void SettingsChanged();
  // Device-class and model fields of the device information.
  virtual void FillDeviceInfo();
  virtual int32_t DoEnable(std::string& ResultDescription);
  virtual int32_t DoDisable(std::string& ResultDescription);
  // Switches the device on when it is off, and off again afterwards; the description is always
  // that of the result code.
  virtual int32_t CheckHealth(std::string& ResultDescription);
  // The driver's settings window; true when the user confirmed.
  virtual bool ShowSettings();
  // The driver's own objects, made before the tables are registered and freed at teardown.
  virtual void CreateDevice();
  virtual void FreeDevice();
  virtual int32_t DoInit(std::string& ResultDescription);
  virtual int32_t DoOpen(std::string& ResultDescription);
  virtual void AfterClose();
  virtual void DoClose();
  // Procedure of the hidden window.
  virtual void WndProc(TMessage& Message);
  // Device test of the settings window.
  virtual bool DeviceTest(std::string& ResultDescription);
  virtual int32_t RunAdditionalAction(const std::string& ID, std::string& ResultDescription);
  // DoEnable; on success the state becomes dsEnabled, on failure without text the description
  // is that of the code.
  virtual int32_t Enable(std::string& ResultDescription);
  virtual int32_t Enable();
  virtual int32_t Disable();

  // ---- host callbacks (equipment manager) ----
  // Raise "Менеджер оборудования недоступен" before a successful "Init".
  std::string GetAppProperty(const std::string& PropName);
  bool DataEvent(const std::string& Event, const std::string& Data, const automation::Variant& ExtData);
  bool DataEvent(const std::string& Event, const std::string& Data);
  bool ErrorEvent(const std::string& ErrorName, const std::string& Description, const automation::Variant& ExtData);
  bool TaskState(int32_t aPercent, const std::string& aDescription);
  std::string InputDataDlg(const std::string& Caption, const std::string& DefaultData, const std::string& Description,
                           const std::string& Mask, bool Password, int32_t TimeOut);
  int32_t ShowMessageDlg(const std::string& MsgText, int32_t MsgType, int32_t MsgButtons, int32_t MsgTimeout);
  // Debug line, then the host's event log when "EventLogEnabled" is on and a manager is present;
  // false without the host.
  bool WriteLog(const std::string& Name, const std::string& Text, int32_t EventType);

  // ---- folders ----
  std::string GetDeviceFolder();
  std::string GetModelFolder() const;
  std::string GetLanguage();

  // ---- saved settings ----
  void StoreSettings();
  void StoreSettings(const std::vector<std::string>& IDs);
  void RestoreSettings();
  const std::vector<TShortSettingStruct>& BufSettings() const { return FBufSettings; }

  // ---- focus and the settings window ----
  void StoreFocus() { FWindows.StoreFocus(); }
  void RestoreFocus() { FWindows.RestoreFocus(); }
  bool ShowSettingsWindow(const TSettingsPageClasses& PageClasses, bool NoDeviceTest);

 protected:
  TDeviceInfoStruct& MutableDeviceInfo() { return FDeviceInfo; }
  std::vector<TAdditionalAction>& AdditionalActions() { return FAdditionalActions; }

 private:
  // Host method handlers.
  automation::Variant InitMethod(automation::SafeArray& Params);
  automation::Variant OpenMethod(automation::SafeArray& Params);
  automation::Variant CloseMethod(automation::SafeArray& Params);
  int32_t ShowSettingsDlgMethod(automation::Variant& InData, automation::Variant& OutData, int32_t TimeOut,
                                std::string& ResultDescription);
  int32_t GetDeviceInfoMethod(automation::Variant& InData, automation::Variant& OutData, int32_t TimeOut,
                              std::string& ResultDescription);
  int32_t GetSettingsMethod(automation::Variant& InData, automation::Variant& OutData, int32_t TimeOut,
                            std::string& ResultDescription);
  int32_t SetSettingsMethod(automation::Variant& InData, automation::Variant& OutData, int32_t TimeOut,
                            std::string& ResultDescription);
  int32_t CheckHealthMethod(automation::Variant& InData, automation::Variant& OutData, int32_t TimeOut,
                            std::string& ResultDescription);

  void FillDefaultDeviceInfo();
  void ApplySettings(const automation::SafeArray& Table);

  TDeviceState FDeviceState = dsCreated;
  TFocusStack FWindows;
  std::string FModelsFolder;
  std::vector<TShortSettingStruct> FBufSettings;
  std::vector<TAdditionalAction> FAdditionalActions;
  automation::Variant FEqManager;
  std::string FDeviceID;
  TDeviceInfoStruct FDeviceInfo;
  std::string FDeviceFolder;
  std::string FLanguage;
  std::unique_ptr<THiddenWindow> FDeviceHandle;
  // Teardown undoes only what creation reached.
  bool FDeviceCreated = false;
};

}  // namespace halcyra
