// Arrays through the C interface: any number of dimensions, each with its own lower bound.
#include <span>
#include <vector>

#include "platform/automation/safe_array.h"
#include "sdk/c/api_guard.h"
#include "sdk/c/automation.h"
#include "sdk/c/handles.h"

using automation::ArrayBound;
using automation::SafeArray;
using automation::Variant;
using automation::c_api::ApiError;
using automation::c_api::Guarded;
using automation::c_api::Required;

namespace {

// Only a null pointer is caught; the caller must supply DimCount() values, since the span takes
// its length from the array. For a two-dimensional array it covers index[0] and index[1].
std::span<const int32_t> IndexOf(const SafeArray& array, const int32_t* index) {
  return {&Required(index, "index"), array.DimCount()};
}

}  // namespace

extern "C" {

am_hresult am_variant_set_array(am_variant* variant, uint32_t dims, const am_bound* bounds) {
  return Guarded([&] {
    am_variant& target = Required(variant, "variant");
    // dims is checked before bounds is touched, because it sets how many entries the loop reads.
    if (dims == 0 || dims > SafeArray::kMaxDimensions) {
      throw ApiError(automation::E_INVALIDARG, "у массива от 1 до 64 измерений");
    }
    const am_bound* first = &Required(bounds, "bounds");
    std::vector<ArrayBound> shape;
    for (uint32_t d = 0; d < dims; ++d) shape.push_back({first[d].count, first[d].lower_bound});
    // The variant is assigned last, so a failure above leaves its old value. Bounds {3, 1} and {2,
    // 0} give indexes 1..3 by 0..1, six elements.
    target.value = Variant(SafeArray(std::move(shape)));
  });
}

am_hresult am_array_dims(const am_variant* array, uint32_t* dims) {
  // The right side is evaluated first, so a failure to read the array leaves *dims as it was.
  return Guarded([&] { Required(dims, "dims") = Required(array, "array").value.AsArray().DimCount(); });
}

am_hresult am_array_bound(const am_variant* array, uint32_t dim, am_bound* bound) {
  return Guarded([&] {
    const SafeArray& value = Required(array, "array").value.AsArray();
    Required(bound, "bound") = {value.Count(dim), value.LowerBound(dim)};
  });
}

am_hresult am_array_get(const am_variant* array, const int32_t* index, am_variant* element) {
  return Guarded([&] {
    const SafeArray& value = Required(array, "array").value.AsArray();
    am_variant& out = Required(element, "element");
    out.value = value.At(IndexOf(value, index));
  });
}

am_hresult am_array_put(am_variant* array, const int32_t* index, const am_variant* element) {
  return Guarded([&] {
    SafeArray& value = Required(array, "array").value.AsArray();
    // The value is copied before the slot is looked up, so a null element or a failed copy leaves
    // the array's elements unchanged.
    const Variant copy = Required(element, "element").value.Value();
    value.At(IndexOf(value, index)) = copy;
  });
}

}  // extern "C"
