#pragma once
// Entries of a driver object's method table and the handler kinds bound to them.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "platform/automation/variant.h"

namespace halcyra {

// Positional, free-form arguments ("Init", "Open", "Close"); elements the handler replaces are
// written back to the caller's references.
using TPrivateMethod = std::function<automation::Variant(automation::SafeArray& paParams)>;
// Name(InData, OutData, TimeOut): returns the result code, 0 for success.
using TPublicMethod = std::function<int32_t(automation::Variant& InData, automation::Variant& OutData, int32_t TimeOut,
                                            std::string& ResultDescription)>;
// Serves names that are not in the method table.
using TExtMethod =
    std::function<int32_t(const std::string& AMethodName, automation::Variant& InData, automation::Variant& OutData,
                          int32_t TimeOut, std::string& ResultDescription)>;

struct TMethodStruct {
  static constexpr size_t kMaxNameLength = 255;

  std::string Name;
  bool IsPublic = false;
  // Registered by a device class rather than the device base; carried, not consulted.
  bool IsSpecific = false;
  // Shared, so that a call holds its handler without copying it while the handler may rebind
  // its own entry.
  std::variant<std::shared_ptr<const TPrivateMethod>, std::shared_ptr<const TPublicMethod>> Method;
};

// Entries stay where they are while the table grows: a running call keeps its name by reference
// while its handler registers methods.
using TMethodArray = std::deque<TMethodStruct>;

}  // namespace halcyra
