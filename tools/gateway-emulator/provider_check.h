#pragma once
// What a strict gateway checks in a provider request beyond the base fields: the amounts in
// their places, and the request properties the catalog gives that provider (constants as
// written, the customer's values by their field's type, length and items).
#include <cstdint>
#include <optional>
#include <string>

#include "tools/gateway-emulator/provider_list.h"
#include "tools/gateway-emulator/request_check.h"
#include "tools/gateway-emulator/wire_form.h"

namespace halcyra::emulator {

struct ProviderRequest {
  int64_t amount = 0;        // ten-thousandths
  int64_t amount_all = 0;    // ten-thousandths
  MessageFields properties;  // in the order sent
};

// Fields after the base six: AMOUNT, AMOUNT_ALL, then request properties of this kind in
// catalog order. A status request carries no property; a sale without parameters carries none
// either.
std::optional<Rejection> CheckProviderRequest(const Provider& provider, RequestKind kind, const MessageFields& fields,
                                              ProviderRequest& request);

// The gateway error for a property whose value changed between check and payment: 17 for a
// phone number, 19 for an account.
int MismatchCode(const Provider& provider, const std::string& property);

}  // namespace halcyra::emulator
