/*
 * Converts between JSON and host variants with a recursive walk in each direction. Going in, the
 * JSON type picks the variant, and a one-key object such as {"2d": ...} takes two passes: one
 * measures the dimensions and checks that they are regular, the next fills the array. Going out,
 * arrays are rebuilt as nested lists, and the remaining values are chosen by variant type. The
 * directions treat the unmappable differently: JSON without a host form throws JsonMappingError,
 * while a variant type without a case becomes null.
 */
#include "tools/eqhost/json_variant.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/automation/errors.h"
#include "platform/automation/module_format.h"

namespace eqhost {

using automation::ArrayBound;
using automation::SafeArray;
using automation::Variant;

namespace {

// Deeper nesting than any host value has is refused before it can exhaust the stack.
constexpr int kMaxDepth = 64;

// Declared ahead because Convert and FillElements call each other through MultiDimensional.
Variant Convert(const Json& value, int depth);

// "2d", "3d", ...: the number of dimensions; 0 for any other key.
uint32_t DimensionsOfKey(const std::string& key) {
  // The length limit leaves at most two digits, so the number cannot overflow: "12d" is read as 1,
  // then 12. "1d" gives 0, since a plain list already is the one-dimensional form.
  if (key.size() < 2 || key.size() > 3 || key.back() != 'd') return 0;
  uint32_t n = 0;
  for (size_t i = 0; i + 1 < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9') return 0;
    n = n * 10 + static_cast<uint32_t>(key[i] - '0');
  }
  return (n >= 2 && n <= SafeArray::kMaxDimensions) ? n : 0;
}

// Finds the bounds of a nested list of `dims` levels; every list of a level has the same length.
void CollectBounds(const Json& list, uint32_t dim, uint32_t dims, std::vector<ArrayBound>& bounds) {
  if (!list.is_array()) throw JsonMappingError("a multi-dimensional array must nest lists of lists");
  const auto count = static_cast<uint32_t>(list.size());
  // The walk goes depth first, so the first list met on a level sets its length and later ones
  // must agree. [[1, 2], [3, 4, 5]] records 2 and 2, then fails on the list of 3.
  if (bounds.size() <= dim)
    bounds.push_back({count, 0});
  else if (bounds[dim].count != count)
    throw JsonMappingError("the lists of one dimension differ in length");
  // Items of the innermost level are not inspected: a list found there is an element of its own,
  // not another dimension.
  if (dim + 1 == dims) return;
  for (const Json& item : list) CollectBounds(item, dim + 1, dims, bounds);
}

void FillElements(const Json& list, uint32_t dim, uint32_t dims, std::vector<int32_t>& index, SafeArray& array,
                  int depth) {
  for (size_t i = 0; i < list.size(); ++i) {
    // One index vector serves the whole recursion: each level writes its own slot, so at the
    // innermost level it names the complete position.
    index[dim] = static_cast<int32_t>(i);
    if (dim + 1 == dims)
      array.At(index) = Convert(list[i], depth + 1);
    else
      FillElements(list[i], dim + 1, dims, index, array, depth);
  }
}

Variant MultiDimensional(const Json& list, uint32_t dims, int depth) {
  std::vector<ArrayBound> bounds;
  CollectBounds(list, 0, dims, bounds);
  // An empty outer list leaves inner dimensions unseen: they are empty too.
  bounds.resize(dims, ArrayBound{0, 0});
  try {
    SafeArray array(bounds);
    std::vector<int32_t> index(dims, 0);
    // The nesting of the lists counts towards the depth limit: elements of a "2d" object at depth
    // 0 are converted at depth 3. With no elements there is no position to fill.
    if (array.ElementCount() > 0) FillElements(list, 0, dims, index, array, depth + static_cast<int>(dims));
    return Variant(std::move(array));
  } catch (const automation::ArrayIndexError& e) {
    // Translated so that callers of JsonToVariant meet the mapping's own error type when the array
    // refuses its bounds.
    throw JsonMappingError(std::string("the array is too large: ") + e.what());
  }
}

Variant Convert(const Json& value, int depth) {
  if (depth > kMaxDepth) throw JsonMappingError("the value nests too deeply");
  switch (value.type()) {
    case Json::value_t::null: return Variant();
    case Json::value_t::boolean: return Variant(value.get<bool>());
    case Json::value_t::number_integer: {
      const auto n = value.get<int64_t>();
      // The narrowest fitting form is chosen: -5 becomes a 32-bit integer, -3000000000 a 64-bit
      // one.
      if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max()) {
        return Variant(static_cast<int32_t>(n));
      }
      return Variant(n);
    }
    case Json::value_t::number_unsigned: {
      // Positive integers come unsigned from the parser.
      const auto n = value.get<uint64_t>();
      // 2147483647 is the last value kept in 32 bits and 9223372036854775807 the last in 64.
      // Anything larger becomes a double, which may round it.
      if (n <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return Variant(static_cast<int32_t>(n));
      if (n <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return Variant(static_cast<int64_t>(n));
      return Variant(static_cast<double>(n));
    }
    case Json::value_t::number_float: {
      const double n = value.get<double>();
      // Beyond the double range the parser gives infinity, which has no JSON form to return.
      if (!std::isfinite(n)) throw JsonMappingError("the number is out of range");
      return Variant(n);
    }
    case Json::value_t::string: return Variant(value.get<std::string>());
    case Json::value_t::array: {
      std::vector<Variant> items;
      items.reserve(value.size());
      for (const Json& item : value) items.push_back(Convert(item, depth + 1));
      return Variant::Array(std::move(items));
    }
    case Json::value_t::object: {
      // The size is tested first, because an empty object has no first key to look at.
      const uint32_t dims = value.size() == 1 ? DimensionsOfKey(value.begin().key()) : 0;
      if (dims == 0) throw JsonMappingError(R"(an object must be {"2d": [[e00, e01, ...], [e10, e11, ...], ...]})");
      return MultiDimensional(value.begin().value(), dims, depth);
    }
    default: throw JsonMappingError("the value has no host form");
  }
}

std::string DateTimeText(automation::Date date) {
  const automation::DateTimeParts p = automation::DecodeDateTime(date);
  char text[32];
  // Day and month come first, padded with zeros: 5 March 2024, 7:08:09 gives "05.03.2024
  // 07:08:09". That is 19 characters, well within the buffer.
  std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute, p.second);
  return text;
}

Json FromDouble(double value) {
  // JSON has no notation for infinity or not-a-number, so these become null.
  if (!std::isfinite(value)) return nullptr;
  return value;
}

Json ArrayToJson(const SafeArray& array);

Json ScalarToJson(const Variant& value) {
  using namespace automation;
  switch (value.Kind()) {
    case VT_EMPTY:
    case VT_NULL: return nullptr;
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_I8:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UINT: return value.ToInt64();
    // Read directly as unsigned, because a signed 64-bit result could not hold values above
    // 9223372036854775807.
    case VT_UI8: return *static_cast<const uint64_t*>(value.Locate().data);
    case VT_R4:
    case VT_R8: return FromDouble(value.ToDouble());
    // The amount is stored as a whole number of units; dividing as doubles keeps the fraction that
    // an integer division would drop.
    case VT_CY: return static_cast<double>(value.ToCurrency().units) / static_cast<double>(Currency::kScale);
    case VT_DATE: try { return DateTimeText(value.ToDate());
      } catch (const AutomationError&) {
        return nullptr;  // outside years 1..9999
      }
    case VT_BSTR:
    case VT_LPSTR: return value.ToText();
    case VT_BOOL: return value.ToBool();
    case VT_DISPATCH: return "[object]";
    default: return nullptr;
  }
}

void NestElements(const SafeArray& array, uint32_t dim, std::vector<int32_t>& index, Json& out) {
  out = Json::array();
  // `dim` counts from 0 while the array numbers its dimensions from 1. The 64-bit counter can step
  // past the largest 32-bit upper bound without wrapping. The bounds themselves are not written
  // out, so an array running from 1 to 3 becomes a plain list of three.
  for (int64_t i = array.LowerBound(dim + 1); i <= array.UpperBound(dim + 1); ++i) {
    index[dim] = static_cast<int32_t>(i);
    if (dim + 1 == array.DimCount()) {
      // Elements go back through VariantToJson, so an array held in an element comes out nested as
      // well.
      out.push_back(VariantToJson(array.At(index)));
    } else {
      Json inner;
      NestElements(array, dim + 1, index, inner);
      out.push_back(std::move(inner));
    }
  }
}

Json ArrayToJson(const SafeArray& array) {
  // An array without element storage has nothing to walk and comes out as null rather than as an
  // empty list.
  if (!array.HasElementStore()) return nullptr;
  std::vector<int32_t> index(array.DimCount(), 0);
  Json nested;
  NestElements(array, 0, index, nested);
  if (array.DimCount() == 1) return nested;
  Json object = Json::object();
  // The dimension count becomes the key that DimensionsOfKey reads on the way back: two dimensions
  // give {"2d": ...}. A single dimension has already returned as a bare list.
  object[std::to_string(array.DimCount()) + "d"] = std::move(nested);
  return object;
}

}  // namespace

Variant JsonToVariant(const Json& value) { return Convert(value, 0); }

Json VariantToJson(const Variant& value) {
  if (value.IsArray()) return ArrayToJson(value.AsArray());
  return ScalarToJson(value);
}

std::string JsonLine(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace eqhost
