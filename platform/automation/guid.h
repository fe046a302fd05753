#pragma once
// 128-bit class and interface identifiers, in the platform's field layout.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/automation/export.h"

namespace automation {

struct AUTOMATION_API Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  std::array<uint8_t, 8> data4{};

  // Registry text form: 32 upper-case hex digits in 8-4-4-4-12 groups, in braces.
  std::string ToString() const;
  // Accepts the registry text form, braces and letter case as written.
  static std::optional<Guid> Parse(std::string_view text);
  // A fresh random (version 4) identifier.
  static Guid Generate();

  friend bool operator==(const Guid&, const Guid&) = default;
};

inline constexpr Guid IID_NULL{};
inline constexpr Guid IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

}  // namespace automation
