#pragma once
// Texts of the device's own debug-log lines.
#include <array>
#include <cstdint>
#include <string>

#include "platform/automation/variant.h"

namespace halcyra {

// The header written once per driver object: a line of 40 blanks and the banner (both raw),
// then the driver's version.
inline constexpr const char* kDebugLogBanner = "============Begin debug log=============";
inline constexpr const char* kDriverVersionCaption = "driver ver.";
inline constexpr const char* kDataEventCaption = "<-DataEvent";
inline constexpr const char* kTaskStateLogName = "TaskState";

std::string DebugLogBlankCaption();
// "major.minor.build" of the four file-version numbers (the release number is not shown).
std::string DriverVersionText(const std::array<uint16_t, 4>& FileVersion);
// "Event=<event>; Data: <data>", then "; ExtData: <rendered>" when ExtData is not empty.
std::string DataEventText(const std::string& Event, const std::string& Data, const automation::Variant& ExtData);
// "Percent=<n>; Description=<text>; Result=True|False".
std::string TaskStateText(int32_t Percent, const std::string& Description, bool Result);

}  // namespace halcyra
