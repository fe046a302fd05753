#include "driver/host/invoke_arguments.h"

#include <exception>
#include <utility>
#include <vector>

#include "driver/host/result_codes/result_codes.h"
#include "driver/host/driver_error.h"
#include "platform/automation/variant.h"
#include "platform/automation/variant_nesting.h"

namespace halcyra {
namespace {

using namespace automation;

// Counted from 0 in the order InData, OutData, TimeOut.
constexpr uint32_t kOutDataPosition = 1;

bool IsWritableKind(VARTYPE kind) {
  switch (kind) {
    case VT_VARIANT:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_BOOL:
    case VT_UI1:
    case VT_ARRAY | VT_VARIANT:  // typed array variables of the host, passed by reference
      return true;
    default: return false;
  }
}

void WriteBack(const Variant& argument, Variant&& value) {
  const VARTYPE kind = argument.ReferencedKind();
  if (!IsWritableKind(kind) || (kind == (VT_ARRAY | VT_VARIANT) && !value.IsArray())) {
    throw DriverError(ResultCodeText(kResultBadInput, ""));
  }
  argument.SetReferenced(std::move(value));
}

}  // namespace

TArgumentArray BuildArgumentArray(const DISPPARAMS& params) {
  if (params.cArgs > SafeArray::kMaxElements) throw DriverError(ResultCodeText(kResultBadInput, ""));
  std::vector<Variant> values;
  values.reserve(params.cArgs);
  bool refused = false;
  for (uint32_t i = 0; i < params.cArgs; ++i) {
    const Variant& argument = params.rgvarg[params.cArgs - 1 - i];
    if (!WithinNestingLimits(argument)) {
      refused = true;
      values.emplace_back();
      continue;
    }
    Variant value = argument.Value();
    if (value.vt() == VT_I2) value = Variant(value.ToInt32());
    values.push_back(std::move(value));
  }
  return {SafeArray::Vector(std::move(values)), refused};
}

std::string RefusedArgumentsText() {
  const NestingLimits limits;
  return ResultCodeText(kResultBadInput, "") + ": массивы вложены глубже " + std::to_string(limits.depth) +
         " уровней или содержат больше " + std::to_string(limits.elements) + " элементов";
}

void WriteBackArguments(SafeArray& args, DISPPARAMS& params, TWriteBack which) {
  std::exception_ptr failure;
  for (uint32_t i = 0; i < params.cArgs; ++i) {
    if (which == TWriteBack::OutDataOnly && i != kOutDataPosition) continue;
    const Variant& argument = params.rgvarg[params.cArgs - 1 - i];
    const int32_t position[] = {static_cast<int32_t>(i)};
    if (!argument.IsByRef() || !args.Contains(position)) continue;
    try {
      WriteBack(argument, std::move(args.At(position)));
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace halcyra
