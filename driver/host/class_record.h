#pragma once
// The driver's one creatable class, as the module registers it and hosts find it.
#include "platform/automation/guid.h"

namespace halcyra {

inline constexpr const char* kServerName = "oktalEq";
inline constexpr const char* kClassName = "Halcyrav41";
// kServerName + "." + kClassName.
inline constexpr const char* kDriverProgID = "oktalEq.Halcyrav41";
inline constexpr const char* kDriverClassDescription = "8.2 Equipment Driver 2.0";
inline constexpr const char* kDriverThreadingModel = "Apartment";

// Fixed once and never changed: hosts and stored device models refer to it.
// {87947D36-926C-4BDA-9D99-5E2AEC8483C1}
inline constexpr automation::Guid CLSID_Halcyrav41{
    0x87947D36, 0x926C, 0x4BDA, {0x9D, 0x99, 0x5E, 0x2A, 0xEC, 0x84, 0x83, 0xC1}};

}  // namespace halcyra
