/*
 * Builds the text of single debug-log lines from the values passed in; no function here keeps
 * state or writes to a log.
 */
#include "driver/device/debug_lines.h"

#include "driver/host/value_text.h"

namespace halcyra {

std::string DebugLogBlankCaption() { return std::string(40, ' '); }

// Index 2 is skipped, so {2, 5, 7, 140} gives "2.5.140".
std::string DriverVersionText(const std::array<uint16_t, 4>& FileVersion) {
  return std::to_string(FileVersion[0]) + "." + std::to_string(FileVersion[1]) + "." + std::to_string(FileVersion[3]);
}

std::string DataEventText(const std::string& Event, const std::string& Data, const automation::Variant& ExtData) {
  std::string text = "Event=" + Event + "; Data: " + Data;
  // An empty variant adds nothing, not even the label.
  if (!ExtData.IsEmpty()) text += "; ExtData: " + VariantToLogText(ExtData);
  return text;
}

std::string TaskStateText(int32_t Percent, const std::string& Description, bool Result) {
  return "Percent=" + std::to_string(Percent) + "; Description=" + Description +
         "; Result=" + (Result ? "True" : "False");
}

}  // namespace halcyra
