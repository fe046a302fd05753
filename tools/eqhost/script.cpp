#include "tools/eqhost/script.h"

#include <istream>
#include <ostream>
#include <utility>

#include "platform/automation/errors.h"
#include "platform/automation/late_call.h"
#include "tools/eqhost/method_shapes.h"

namespace eqhost {

using automation::Variant;

namespace {

// The sizes are compared first because this form of std::equal takes no end for b and would read
// past a shorter one. The casts keep negative char values out of std::tolower, where they are
// undefined.
bool Same(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

Json Line(const std::string& name, bool ok, Json out) {
  Json line = Json::object();
  line["call"] = name;
  line["ok"] = ok;
  line["out"] = std::move(out);
  return line;
}

Json ErrorLine(const std::string& name, const std::string& error) {
  Json line = Line(name, false, nullptr);
  line["error"] = error;
  return line;
}

// "; NAME takes SHAPE", or nothing for a name without a known shape.
std::string ExpectedShape(const std::string& name) {
  const std::string_view shape = InDataShape(name);
  return shape.empty() ? std::string() : "; " + name + " takes " + std::string(shape);
}

// The driver's answer to InData of the wrong shape.
constexpr int kBadInData = 1004;

bool RefusedInData(const Json& out) {
  return out.is_array() && !out.empty() && out[0].is_number_integer() && out[0].get<int64_t>() == kBadInData;
}

}  // namespace

ScriptSession::ScriptSession(automation::DispatchPtr driver, automation::ComPtr<EquipmentManager> manager,
                             SettingsStore store, std::ostream& out, int32_t timeOut)
    : driver_(std::move(driver)),
      manager_(std::move(manager)),
      store_(std::move(store)),
      out_(out),
      timeOut_(timeOut) {}

std::optional<bool> ScriptSession::RunLine(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() == '#') return std::nullopt;
  const size_t space = line.find_first_of(" \t");
  const std::string name(line.substr(0, space));
  const std::string_view rest = space == std::string_view::npos ? std::string_view() : Trim(line.substr(space));

  std::optional<Json> inData;
  if (!rest.empty()) {
    Json parsed = Json::parse(rest.begin(), rest.end(), nullptr, false);
    if (parsed.is_discarded()) {
      out_ << JsonLine(ErrorLine(name, "the InData after the name is not one JSON value" + ExpectedShape(name)))
           << std::endl;
      return false;
    }
    inData = std::move(parsed);
  }

  if (name.front() == '@') {
    if (!Same(name, "@answer") || !inData) {
      out_ << JsonLine(ErrorLine(name, "the only directive is @answer VALUE")) << std::endl;
      return false;
    }
    try {
      manager_->QueueAnswer(JsonToVariant(*inData));
    } catch (const JsonMappingError& e) {
      out_ << JsonLine(ErrorLine(name, e.what())) << std::endl;
      return false;
    }
    return std::nullopt;
  }

  const Json result = Call(name, inData);
  out_ << JsonLine(result) << std::endl;
  return result["ok"].get<bool>() && !result.contains("error");
}

int ScriptSession::Run(std::istream& in) {
  bool allOk = true;
  std::string line;
  while (std::getline(in, line)) {
    // nullopt leaves the result alone. A failed line is remembered but does not end the run, so
    // the lines after it are still called.
    if (const auto ok = RunLine(line); ok && !*ok) allOk = false;
  }
  return allOk ? 0 : 1;
}

Json ScriptSession::Call(const std::string& name, const std::optional<Json>& inData) {
  try {
    const Variant in = inData ? JsonToVariant(*inData) : Variant();
    if (Same(name, "Init")) {
      std::string description;
      const Variant result = automation::CallMethod(
          *driver_, name, {Variant(automation::DispatchPtr(manager_)), Variant::ByRef(description)});
      return Line(name, result.ToBool(), description);
    }
    if (Same(name, "Open")) {
      std::string description;
      const Variant result = automation::CallMethod(*driver_, name, {in, Variant::ByRef(description)});
      const bool ok = result.ToBool();
      if (ok && in.IsText()) deviceID_ = in.ToText();
      return Line(name, ok, description);
    }
    if (Same(name, "Close")) {
      const Variant result = automation::CallMethod(*driver_, name, {});
      deviceID_.clear();
      return Line(name, result.ToBool(), nullptr);
    }
    Variant outData;
    if (Same(name, "SetSettings")) {
      Variant settingsIn = in;
      if (!inData) {
        Variant current;
        PublicCall("GetSettings", Variant(), current);
        const auto stored = deviceID_.empty() ? std::nullopt : store_.Load(deviceID_);
        settingsIn = SetSettingsInData(current, stored.value_or(SettingValues{}));
      }
      Json line = PublicCall(name, settingsIn, outData);
      if (line["ok"].get<bool>()) SaveSettings();
      return line;
    }
    Json line = PublicCall(name, in, outData);
    if (Same(name, "ShowSettingsDlg") && line["ok"].get<bool>()) SaveSettings();
    return line;
  } catch (const JsonMappingError& e) {
    return ErrorLine(name, e.what() + ExpectedShape(name));
  } catch (const automation::CallError& e) {
    return ErrorLine(name, e.what());
  } catch (const std::exception& e) {
    return ErrorLine(name, e.what());
  }
}

int ScriptSession::ShowSettings(const std::string& deviceID) {
  const std::pair<const char*, std::optional<Json>> calls[] = {{"Init", std::nullopt},
                                                               {"Open", Json(deviceID)},
                                                               {"SetSettings", std::nullopt},
                                                               {"ShowSettingsDlg", std::nullopt}};
  for (const auto& [name, inData] : calls) {
    const Json line = Call(name, inData);
    out_ << JsonLine(line) << std::endl;
    if (!line["ok"].get<bool>() || line.contains("error")) return 1;
  }
  return 0;
}

Json ScriptSession::PublicCall(const std::string& name, const Variant& inData, Variant& outData) {
  const Variant result = automation::CallMethod(*driver_, name, {inData, Variant::ByRef(outData), Variant(timeOut_)});
  Json line = Line(name, result.ToBool(), VariantToJson(outData));
  if (!line["ok"].get<bool>() && RefusedInData(line["out"])) {
    if (const std::string_view shape = InDataShape(name); !shape.empty()) line["expected"] = shape;
  }
  return line;
}

void ScriptSession::SaveSettings() {
  if (deviceID_.empty()) return;
  Variant current;
  // The driver is asked again instead of saving what was sent, so the file holds the values as the
  // driver reports them.
  PublicCall("GetSettings", Variant(), current);
  store_.Save(deviceID_, SettingsFromOutData(current));
}

}  // namespace eqhost
