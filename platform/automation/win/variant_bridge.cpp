#include "platform/automation/win/variant_bridge.h"

#include <memory>
#include <vector>

#include "platform/automation/errors.h"
#include "platform/automation/variant_nesting.h"
#include "platform/automation/win/dispatch_bridge.h"

// After the runtime's headers: from here on its colliding names are not used unqualified.
#include <windows.h>
#include <oleauto.h>

namespace automation::win {

namespace {

// VariantClear has to come before delete: it frees the string or array, or releases the object,
// that the variant holds, which delete alone would leak.
struct VariantCleaner {
  void operator()(VARIANT* value) const {
    VariantClear(value);
    delete value;
  }
};
using OwnedVariant = std::unique_ptr<VARIANT, VariantCleaner>;

// VariantInit sets the tag to VT_EMPTY. Without it the cleaner would read an indeterminate tag and
// might try to free a pointer that was never stored.
OwnedVariant NewVariant() {
  OwnedVariant value(new VARIANT);
  VariantInit(value.get());
  return value;
}

// Destroys the elements together with the array, so a half-filled array is released whole when an
// element fails to convert.
struct ArrayDestroyer {
  void operator()(SAFEARRAY* array) const { SafeArrayDestroy(array); }
};

// Being noreturn lets FromPlatform end in its default case without a return value after the
// switch.
[[noreturn]] void Unsupported(const char* what) { throw ConversionError(what); }

// FAILED is true only for negative codes, so a result such as S_FALSE passes as success.
void Check(HRESULT result, const char* what) {
  if (FAILED(result)) throw ConversionError(what);
}

// Every index of an array, the first dimension varying slowest.
template <typename Visit>
void ForEachIndex(const std::vector<ArrayBound>& bounds, Visit visit) {
  // One empty dimension means the array has no elements, so nothing is visited. The loop below
  // relies on this, as it visits the starting index before testing any limit.
  for (const ArrayBound& bound : bounds) {
    if (bound.count == 0) return;
  }
  std::vector<int32_t> index(bounds.size());
  for (size_t d = 0; d < bounds.size(); ++d) index[d] = bounds[d].lowerBound;
  while (true) {
    visit(index);
    size_t d = bounds.size();
    // Counts like an odometer, from the last dimension backwards. With bounds {2, 1} and {3, -1}
    // the visits are (1,-1), (1,0), (1,1), (2,-1), (2,0), (2,1). A dimension at its top returns to
    // its lower bound and carries to the one before it; a carry out of dimension 0 ends the walk.
    while (d > 0) {
      --d;
      // The sum is taken in 64 bits because the lower bound plus the count can pass the 32-bit
      // range: 2147483647 + 1 does so before the 1 is subtracted.
      if (index[d] < bounds[d].lowerBound + int64_t(bounds[d].count) - 1) {
        ++index[d];
        break;
      }
      index[d] = bounds[d].lowerBound;
      if (d == 0) return;
    }
    // Without dimensions the carry loop never runs and could not end the walk, so it stops here
    // after a single visit with an empty index.
    if (bounds.empty()) return;
  }
}

// Levels of arrays converted with their elements; a deeper array keeps only its bounds. The
// dispatcher takes no value nested beyond its limit (variant_nesting.h) and still sees the cut
// one as too deep, while converting it costs no more stack or time than that many levels.
constexpr int kConvertedLevels = NestingLimits{}.depth;

// Elements converted for one value at most, counted once per path that reaches them, so that
// references shared between arrays cannot make the conversion exponential.
struct ConversionBudget {
  size_t elements = NestingLimits{}.elements;
  void Spend(size_t count) {
    if (count > elements) Unsupported("array elements");
    elements -= count;
  }
};

Variant FromPlatformAt(const VARIANT& given, int level, ConversionBudget& budget);

// Locks an array for reading its elements in place.
class ArrayLock {
 public:
  explicit ArrayLock(SAFEARRAY* array) : array_(array) { Check(SafeArrayLock(array), "array lock"); }
  ~ArrayLock() { SafeArrayUnlock(array_); }
  ArrayLock(const ArrayLock&) = delete;
  ArrayLock& operator=(const ArrayLock&) = delete;

 private:
  SAFEARRAY* array_;
};

// The size of one element of a typed array the bridge reads; 0 for a type it refuses.
size_t ElementSize(VARTYPE type) {
  switch (type) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR: return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE: return 8;
    case VT_BSTR:
    case VT_DISPATCH: return sizeof(void*);
    case VT_DECIMAL: return sizeof(DECIMAL);
    default: return 0;
  }
}

// `level` counts this array: the outermost is level 1.
Variant ArrayFromPlatform(SAFEARRAY* array, int level, ConversionBudget& budget) {
  VARTYPE elementType = 0;
  Check(SafeArrayGetVartype(array, &elementType), "array element type");
  const UINT dims = SafeArrayGetDim(array);
  if (dims == 0 || dims > SafeArray::kMaxDimensions) Unsupported("array dimensions");
  std::vector<ArrayBound> bounds(dims);
  for (UINT d = 0; d < dims; ++d) {
    LONG lower = 0, upper = 0;
    Check(SafeArrayGetLBound(array, d + 1, &lower), "array bound");
    Check(SafeArrayGetUBound(array, d + 1, &upper), "array bound");
    bounds[d] = {static_cast<uint32_t>(int64_t(upper) - lower + 1), lower};
  }
  if (elementType != VT_VARIANT && ElementSize(elementType) == 0) Unsupported("array element type");
  // An array whose element size disagrees with its type would be read past its elements.
  if (SafeArrayGetElemsize(array) != (elementType == VT_VARIANT ? sizeof(VARIANT) : ElementSize(elementType))) {
    Unsupported("array element size");
  }
  if (level > kConvertedLevels) return Variant(SafeArray::WithoutElementStore(bounds));
  SafeArray result(bounds);
  budget.Spend(result.ElementCount());
  const ArrayLock lock(array);
  ForEachIndex(bounds, [&](const std::vector<int32_t>& index) {
    std::vector<LONG> at(index.begin(), index.end());
    Variant& target = result.At(std::span<const int32_t>(index));
    if (elementType == VT_VARIANT) {
      // Read in place: a copy would copy every level below it, at every level.
      void* element = nullptr;
      Check(SafeArrayPtrOfIndex(array, at.data(), &element), "array element");
      target = FromPlatformAt(*static_cast<const VARIANT*>(element), level + 1, budget);
      return;
    }
    // Arrays of one scalar kind arrive as such; each element becomes a variant, read into the
    // variant's own storage at its type's size.
    OwnedVariant element = NewVariant();
    if (elementType == VT_DECIMAL) {
      // The decimal fills the whole variant, its type field included.
      Check(SafeArrayGetElement(array, at.data(), &element->decVal), "array element");
    } else {
      Check(SafeArrayGetElement(array, at.data(), &element->llVal), "array element");
    }
    element->vt = elementType;
    target = FromPlatformAt(*element, level + 1, budget);
  });
  return Variant(std::move(result));
}

// What a chain of references to variants finally reaches.
const VARIANT& Referenced(const VARIANT& given) {
  const VARIANT* value = &given;
  for (int hops = 0; value->vt == (VT_BYREF | VT_VARIANT); ++hops) {
    if (hops == Variant::kMaxReferenceDepth || value->pvarVal == nullptr) Unsupported("reference");
    value = value->pvarVal;
  }
  return *value;
}

Variant ScalarFromPlatform(const VARIANT& given);

Variant FromPlatformAt(const VARIANT& given, int level, ConversionBudget& budget) {
  const VARIANT& value = Referenced(given);
  if (value.vt & VT_ARRAY) {
    SAFEARRAY* array = (value.vt & VT_BYREF) ? (value.pparray ? *value.pparray : nullptr) : value.parray;
    return ArrayFromPlatform(array, level, budget);
  }
  if (value.vt & VT_BYREF) {
    OwnedVariant copy = NewVariant();
    Check(VariantCopyInd(copy.get(), const_cast<VARIANT*>(&value)), "reference");
    return ScalarFromPlatform(*copy);
  }
  return ScalarFromPlatform(value);
}

}  // namespace

std::string Utf8FromWide(const wchar_t* text, size_t length) {
  // The platform call treats a length of zero as an error, so empty text is answered here. This
  // also covers the null pointer FromPlatform passes for a null BSTR.
  if (length == 0) return {};
  // The first call only measures and the second one fills. As the length is explicit, no
  // terminator is counted: one Cyrillic letter gives a size of 2.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), size, nullptr, nullptr);
  return out;
}

namespace {

std::wstring WideFrom(const std::string& text, UINT codePage) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

}  // namespace

std::wstring WideFromUtf8(const std::string& text) { return WideFrom(text, CP_UTF8); }

Variant FromPlatform(const VARIANT& given) {
  ConversionBudget budget;
  return FromPlatformAt(given, 1, budget);
}

namespace {

// The runtime has no decimal: it becomes currency, rounded to its four places as the platform
// converts, and a double where it is beyond currency's range.
Variant DecimalFromPlatform(DECIMAL value) {
  CY currency{};
  if (SUCCEEDED(VarCyFromDec(&value, &currency))) return Variant(Currency{currency.int64});
  double real = 0;
  Check(VarR8FromDec(&value, &real), "decimal");
  return Variant(real);
}

Variant ScalarFromPlatform(const VARIANT& given) {
  switch (given.vt) {
    case VT_EMPTY: return Variant();
    case VT_NULL: return Variant::Null();
    case VT_I1: return Variant(static_cast<int8_t>(given.cVal));
    case VT_UI1: return Variant(static_cast<uint8_t>(given.bVal));
    case VT_I2: return Variant(static_cast<int16_t>(given.iVal));
    case VT_UI2: return Variant(static_cast<uint16_t>(given.uiVal));
    case VT_I4: return Variant(static_cast<int32_t>(given.lVal));
    case VT_INT: return Variant(static_cast<int32_t>(given.intVal));
    case VT_UI4: return Variant(static_cast<uint32_t>(given.ulVal));
    case VT_UINT: return Variant(static_cast<uint32_t>(given.uintVal));
    case VT_I8: return Variant(static_cast<int64_t>(given.llVal));
    case VT_UI8: return Variant(static_cast<uint64_t>(given.ullVal));
    case VT_R4: return Variant(given.fltVal);
    case VT_R8: return Variant(given.dblVal);
    case VT_CY: return Variant(Currency{given.cyVal.int64});
    case VT_DECIMAL: return DecimalFromPlatform(given.decVal);
    case VT_DATE: return Variant(Date{given.date});
    case VT_BOOL: return Variant(given.boolVal != VARIANT_FALSE);
    case VT_BSTR: return Variant(Utf8FromWide(given.bstrVal, given.bstrVal ? SysStringLen(given.bstrVal) : 0));
    case VT_VARIANT: return Variant();
    // What a host passes for an omitted optional argument: nothing given.
    case VT_ERROR:
      if (given.scode == DISP_E_PARAMNOTFOUND) return Variant();
      Unsupported("an error code as a value");
    case VT_DISPATCH: return Variant(ImportObject(given.pdispVal));
    default: Unsupported("no counterpart for this kind of value");
  }
}

}  // namespace

void ToPlatform(const Variant& given, VARIANT* out) {
  Check(VariantClear(out), "clear");
  const Variant value = given.Value();
  const automation::VARTYPE kind = value.Kind();
  if (kind & automation::VT_ARRAY) {
    const SafeArray& array = value.AsArray();
    const std::vector<ArrayBound>& bounds = array.Bounds();
    std::vector<SAFEARRAYBOUND> platformBounds(bounds.size());
    for (size_t d = 0; d < bounds.size(); ++d) platformBounds[d] = {bounds[d].count, bounds[d].lowerBound};
    std::unique_ptr<SAFEARRAY, ArrayDestroyer> created(
        SafeArrayCreate(VT_VARIANT, static_cast<UINT>(bounds.size()), platformBounds.data()));
    if (!created) Unsupported("array");
    ForEachIndex(bounds, [&](const std::vector<int32_t>& index) {
      std::vector<LONG> at(index.begin(), index.end());
      OwnedVariant element = NewVariant();
      ToPlatform(array.At(std::span<const int32_t>(index)), element.get());
      Check(SafeArrayPutElement(created.get(), at.data(), element.get()), "array element");
    });
    out->vt = VT_ARRAY | VT_VARIANT;
    out->parray = created.release();
    return;
  }
  const Variant::Slot slot = value.Locate();
  switch (kind) {
    case automation::VT_EMPTY: return;
    case automation::VT_NULL: out->vt = VT_NULL; return;
    case automation::VT_I1:
      out->vt = VT_I1;
      out->cVal = *static_cast<const int8_t*>(slot.data);
      return;
    case automation::VT_UI1:
      out->vt = VT_UI1;
      out->bVal = *static_cast<const uint8_t*>(slot.data);
      return;
    case automation::VT_I2:
      out->vt = VT_I2;
      out->iVal = *static_cast<const int16_t*>(slot.data);
      return;
    case automation::VT_UI2:
      out->vt = VT_UI2;
      out->uiVal = *static_cast<const uint16_t*>(slot.data);
      return;
    case automation::VT_I4:
      out->vt = VT_I4;
      out->lVal = *static_cast<const int32_t*>(slot.data);
      return;
    case automation::VT_UI4:
      out->vt = VT_UI4;
      out->ulVal = *static_cast<const uint32_t*>(slot.data);
      return;
    case automation::VT_I8:
      out->vt = VT_I8;
      out->llVal = *static_cast<const int64_t*>(slot.data);
      return;
    case automation::VT_UI8:
      out->vt = VT_UI8;
      out->ullVal = *static_cast<const uint64_t*>(slot.data);
      return;
    case automation::VT_R4:
      out->vt = VT_R4;
      out->fltVal = *static_cast<const float*>(slot.data);
      return;
    case automation::VT_R8:
      out->vt = VT_R8;
      out->dblVal = *static_cast<const double*>(slot.data);
      return;
    case automation::VT_CY:
      out->vt = VT_CY;
      out->cyVal.int64 = value.ToCurrency().units;
      return;
    case automation::VT_DATE:
      out->vt = VT_DATE;
      out->date = value.ToDate().days;
      return;
    case automation::VT_BOOL:
      out->vt = VT_BOOL;
      out->boolVal = value.ToBool() ? VARIANT_TRUE : VARIANT_FALSE;
      return;
    case automation::VT_BSTR:
    case automation::VT_LPSTR: {
      // 8-bit strings (Cyrillic code page bytes) have no place in a platform variant: they go
      // as text too.
      const std::wstring wide =
          kind == automation::VT_BSTR ? WideFromUtf8(value.ToText()) : WideFrom(value.ToText(), 1251);
      out->bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
      if (out->bstrVal == nullptr) Unsupported("text");
      out->vt = VT_BSTR;
      return;
    }
    case automation::VT_DISPATCH:
      out->vt = VT_DISPATCH;
      out->pdispVal = ExportObject(value.ToObject());
      return;
    default: Unsupported("no platform counterpart for this kind of value");
  }
}

void WriteBack(const Variant& value, const VARIANT& reference) {
  if ((reference.vt & VT_BYREF) == 0 || reference.byref == nullptr) Unsupported("not a reference");
  // What remains is the type of the storage: VT_BYREF | VT_I4 gives VT_I4.
  const ::VARTYPE target = reference.vt & ~VT_BYREF;
  if (target == VT_VARIANT) {
    VARIANT* storage = reference.pvarVal;
    // A variant that itself references storage passes the value on.
    if (storage->vt & VT_BYREF) return WriteBack(value, *storage);
    ToPlatform(value, storage);
    return;
  }
  OwnedVariant converted = NewVariant();
  ToPlatform(value, converted.get());
  if (target & VT_ARRAY) {
    // ToPlatform builds only arrays of variants, so a reference to an array of, say, VT_I4 is
    // refused, as is a value that is no array. The check comes before the caller's old array is
    // destroyed.
    if (converted->vt != target) Unsupported("array of another kind");
    SafeArrayDestroy(*reference.pparray);
    *reference.pparray = converted->parray;
    // The caller's storage now owns the array. Marking the temporary empty keeps its cleaner from
    // destroying it a second time.
    converted->vt = VT_EMPTY;
    return;
  }
  // Conversion happens in the temporary, so a value that does not fit, such as 40000 for VT_I2,
  // throws before the caller's storage is touched.
  Check(VariantChangeType(converted.get(), converted.get(), 0, target), "conversion to the referenced type");
  switch (target) {
    case VT_I1: *reference.pcVal = converted->cVal; return;
    case VT_UI1: *reference.pbVal = converted->bVal; return;
    case VT_I2: *reference.piVal = converted->iVal; return;
    case VT_UI2: *reference.puiVal = converted->uiVal; return;
    case VT_I4: *reference.plVal = converted->lVal; return;
    case VT_UI4: *reference.pulVal = converted->ulVal; return;
    case VT_INT: *reference.pintVal = converted->intVal; return;
    case VT_UINT: *reference.puintVal = converted->uintVal; return;
    case VT_I8: *reference.pllVal = converted->llVal; return;
    case VT_UI8: *reference.pullVal = converted->ullVal; return;
    case VT_R4: *reference.pfltVal = converted->fltVal; return;
    case VT_R8: *reference.pdblVal = converted->dblVal; return;
    case VT_CY: *reference.pcyVal = converted->cyVal; return;
    case VT_DATE: *reference.pdate = converted->date; return;
    case VT_BOOL: *reference.pboolVal = converted->boolVal; return;
    case VT_BSTR:
      // The referenced text is replaced; the old one is the caller's to free no longer.
      SysFreeString(*reference.pbstrVal);
      *reference.pbstrVal = converted->bstrVal;
      converted->vt = VT_EMPTY;
      return;
    case VT_DISPATCH:
      if (*reference.ppdispVal) (*reference.ppdispVal)->Release();
      *reference.ppdispVal = converted->pdispVal;
      // The reference held by the temporary has moved to the caller's storage; clearing the tag
      // prevents an extra Release.
      converted->vt = VT_EMPTY;
      return;
    default: Unsupported("no way to store into this kind of reference");
  }
}

}  // namespace automation::win
