#pragma once
// IDs of the settings every device has.
namespace halcyra {

inline constexpr const char* kSettingDefaultTimeOut = "DefaultTimeOut";
inline constexpr const char* kSettingEventLogEnabled = "EventLogEnabled";
inline constexpr const char* kSettingDebugLogEnabled = "DebugLogEnabled";

}  // namespace halcyra
