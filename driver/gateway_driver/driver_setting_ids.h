#pragma once
// IDs of the gateway driver's own settings.
namespace halcyra {

inline constexpr const char* kSettingAccessPointCode = "AccessPointCode";
inline constexpr const char* kSettingSubDealerCode = "SubDealerCode";
inline constexpr const char* kSettingOperatorCode = "OperatorCode";
inline constexpr const char* kSettingSecretKeyPassphrase = "SecretKeyPassphrase";
inline constexpr const char* kSettingOpenKeySerial = "OpenKeySerial";
inline constexpr const char* kSettingSecretKeySerial = "SecretKeySerial";
inline constexpr const char* kSettingUseEToken = "UseEToken";
inline constexpr const char* kSettingLineLen = "LineLen";
inline constexpr const char* kSettingUpdateProviders = "UpdateProviders";
inline constexpr const char* kSettingTestMode = "TestMode";

}  // namespace halcyra
