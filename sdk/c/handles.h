#pragma once
// What the C interface's opaque handles hold.
#include "platform/automation/com_ptr.h"
#include "platform/automation/variant.h"

struct am_variant {
  automation::Variant value;
};

struct am_object {
  automation::DispatchPtr object;
};
