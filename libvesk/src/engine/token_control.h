#pragma once
// The control codes of a token engine: PIN, module, slot, listings, data objects, token state.

#include "libvesk/src/engine/token_context.h"

namespace vesk::token {

int Control(TokenContext& context, int code, const ControlArguments& arguments);

}  // namespace vesk::token
