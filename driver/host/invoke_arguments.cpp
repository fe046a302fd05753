#include "driver/host/invoke_arguments.h"

#include <vector>

#include "driver/device/result_codes/result_codes.h"
#include "driver/host/driver_error.h"
#include "platform/automation/variant.h"

namespace halcyra {
namespace {

using namespace automation;

bool IsWritableKind(VARTYPE kind) {
  switch (kind) {
    case VT_VARIANT:
    case VT_I2: case VT_UI2: case VT_I4: case VT_UI4:
    case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_BSTR: case VT_DISPATCH: case VT_BOOL: case VT_UI1:
      return true;
    default:
      return false;
  }
}

}  // namespace

SafeArray BuildArgumentArray(const DISPPARAMS& params) {
  if (params.cArgs > SafeArray::kMaxElements) throw DriverError(ResultCodeText(kResultBadInput, ""));
  std::vector<Variant> values;
  values.reserve(params.cArgs);
  for (uint32_t i = 0; i < params.cArgs; ++i) {
    Variant value = params.rgvarg[params.cArgs - 1 - i].Value();
    if (value.vt() == VT_I2) value = Variant(value.ToInt32());
    values.push_back(std::move(value));
  }
  return SafeArray::Vector(std::move(values));
}

void WriteBackArguments(const SafeArray& args, DISPPARAMS& params) {
  for (uint32_t i = 0; i < params.cArgs; ++i) {
    const Variant& argument = params.rgvarg[params.cArgs - 1 - i];
    const int32_t position[] = {static_cast<int32_t>(i)};
    if (!argument.IsByRef() || !args.Contains(position)) continue;
    if (!IsWritableKind(argument.ReferencedKind())) throw DriverError(ResultCodeText(kResultBadInput, ""));
    argument.SetReferenced(args.At(position));
  }
}

}  // namespace halcyra
