#pragma once
// Result codes of the equipment methods and their descriptions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halcyra {

// The codes the service terminal produces itself.
inline constexpr int32_t kResultOk = 0;
inline constexpr int32_t kResultNotEnabled = 70;
inline constexpr int32_t kResultCancelledByUser = 201;
inline constexpr int32_t kResultUnknownError = 1001;
inline constexpr int32_t kResultNotSupported = 1003;
inline constexpr int32_t kResultBadInput = 1004;
inline constexpr int32_t kResultServiceNotFound = 17001;

// The table's own text for a code, if the code has one.
std::optional<std::string_view> FindResultCodeText(int32_t code);

// The description of a result: a non-empty description wins; else the code's text; else the
// text of 1001.
std::string ResultCodeText(int32_t code, std::string_view description);

}  // namespace halcyra
