#pragma once
// The form checks every gateway request passes before its endpoint looks at it: the base
// fields in their order, the point's codes, the session number, the date, the accepted key and
// the amounts. Each failure carries the gateway error code a strict gateway answers with.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tools/gateway-emulator/wire_form.h"

namespace halcyra::emulator {

// A refused request: the gateway error code and, for the log, why.
struct Rejection {
  int code = 10;
  std::string reason;
};

// The codes the gateway was told the point has.
struct PointCodes {
  std::string sd;
  std::string ap;
  std::string op;
};

// SD, AP, OP, DATE, SESSION, ACCEPT_KEYS must open the message, in that order.
std::optional<Rejection> CheckBaseFields(const MessageFields& fields, const PointCodes& codes,
                                         uint32_t acceptKeySerial);

// Exactly ten decimal digits.
bool ValidSession(std::string_view session);
// "DD.MM.YYYY HH:NN:SS" naming a real calendar date and time.
bool ValidDate(std::string_view date);
// The shortest decimal form: no sign, no leading or trailing zeros, at most four decimals, no
// decimal point for a whole amount. The amount in ten-thousandths, or nullopt.
std::optional<int64_t> CanonicalAmount(std::string_view text);

// The gateway's clock in the message date format.
std::string GatewayDate();

}  // namespace halcyra::emulator
