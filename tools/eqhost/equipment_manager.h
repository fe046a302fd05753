#pragma once
// eqhost's equipment manager, the automation object handed to a driver's "Init": it answers
// the application properties from eqhost's configuration, prints events, task states and log
// lines, and answers the dialogs from the terminal or from the script.
#include <deque>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>

#include "platform/automation/dispatch_object.h"
#include "platform/automation/variant.h"

namespace eqhost {

struct HostConfig {
  std::string home;  // eqhost's own folder: device settings, models, device folders
  std::string language = "ru";

  std::string ModelsFolder() const { return home + "/models/"; }
  std::string DevicesFolder() const { return home + "/devices/"; }
  std::string SettingsFolder() const { return home + "/settings/"; }
};

// The folder eqhost keeps its files in: $EQHOST_HOME, else $XDG_CONFIG_HOME/eqhost, else
// ~/.config/eqhost.
std::string DefaultHome();

class EquipmentManager : public automation::DispatchObject {
 public:
  // Where dialogs get their answers.
  enum class DialogMode {
    Terminal,  // ask on `input` / `report`
    Script,    // take the next queued answer; without one, the default
  };

  EquipmentManager(HostConfig config, std::ostream& report, std::istream& input, DialogMode mode);

  static const std::vector<std::string>& MethodNames();

  // A script's answer for the next dialog: text for "InputDataDlg", a number for "MessageDlg".
  void QueueAnswer(automation::Variant answer) { answers_.push_back(std::move(answer)); }
  std::map<std::string, std::string> AppProperties() const;

  automation::HRESULT GetTypeInfoCount(uint32_t* count) override;
  automation::HRESULT GetTypeInfo(uint32_t index, automation::LCID lcid, automation::ITypeInfo** typeInfo) override;
  automation::HRESULT GetIDsOfNames(const automation::Guid& iid, const char* const* names, uint32_t count,
                                    automation::LCID lcid, automation::DISPID* dispIds) override;
  automation::HRESULT Invoke(automation::DISPID dispId, const automation::Guid& iid, automation::LCID lcid,
                             uint16_t flags, automation::DISPPARAMS* params, automation::Variant* result,
                             automation::EXCEPINFO* excepInfo, uint32_t* argErr) override;

 private:
  // Arguments in call order, references followed.
  automation::Variant Answer(const std::string& method, const std::vector<automation::Variant>& args,
                             automation::DISPPARAMS& params);
  std::string AskLine(const std::string& prompt, bool password);

  HostConfig config_;
  std::ostream& report_;
  std::istream& input_;
  DialogMode mode_;
  std::deque<automation::Variant> answers_;
};

}  // namespace eqhost
