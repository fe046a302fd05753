#pragma once
// What the secret probe and its test agree on.
namespace secret_probe {

inline constexpr unsigned char kProbeMask = 0xA5;
inline constexpr const char* kSaleInData = R"(["101", 0, 100, 100, {"2d": [["PHONE"], ["+7(916)123-45-67"]]}])";

}  // namespace secret_probe
