// The automation bridge reading what a host hands it: variants of every scalar kind, texts,
// references (chains of them included) and arrays of one element type or of variants, in up to
// three dimensions, with descriptors that claim element sizes their type does not have. Built
// from the input with the platform's own array functions, then read; a refusal is an answer,
// a crash or a read past an array is a fault. Windows only: the reading is the platform's
// (oleaut32), which a Linux build does not have.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <vector>

#include "platform/automation/win/variant_bridge.h"

#include <windows.h>
#include <oleauto.h>

namespace {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  void Fill(void* out, size_t count) {
    auto* bytes = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < count; ++i) bytes[i] = Byte();
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

constexpr VARTYPE kScalars[] = {VT_EMPTY, VT_NULL, VT_I1, VT_UI1, VT_I2, VT_UI2,  VT_I4,   VT_UI4,   VT_INT,    VT_UINT,
                                VT_I8,    VT_UI8,  VT_R4, VT_R8,  VT_CY, VT_DATE, VT_BOOL, VT_ERROR, VT_DECIMAL};
constexpr VARTYPE kElements[] = {VT_I1,   VT_UI1,   VT_I2,      VT_UI2,  VT_I4,      VT_UI4,     VT_INT,
                                 VT_UINT, VT_I8,    VT_UI8,     VT_R4,   VT_R8,      VT_CY,      VT_DATE,
                                 VT_BOOL, VT_ERROR, VT_DECIMAL, VT_BSTR, VT_VARIANT, VT_UNKNOWN, VT_DISPATCH};

// Everything made for one input, released at its end: arrays own their elements.
class Pool {
 public:
  ~Pool() {
    for (VARIANT& holder : holders_) VariantClear(&holder);
    for (SAFEARRAY* array : arrays_) SafeArrayDestroy(array);
    for (BSTR text : texts_) SysFreeString(text);
  }
  VARIANT& Holder() {
    holders_.emplace_back();
    VariantInit(&holders_.back());
    return holders_.back();
  }
  SAFEARRAY*& KeepArray(SAFEARRAY* array) {
    arrays_.push_back(array);
    return arrays_.back();
  }
  BSTR KeepText(BSTR text) {
    texts_.push_back(text);
    return text;
  }

 private:
  std::deque<VARIANT> holders_;
  std::deque<SAFEARRAY*> arrays_;
  std::deque<BSTR> texts_;
};

VARIANT Build(Input& in, Pool& pool, int depth);

void BuildScalar(Input& in, VARIANT& out) {
  const VARTYPE type = kScalars[in.Byte() % std::size(kScalars)];
  if (type == VT_DECIMAL) {
    in.Fill(&out.decVal, sizeof out.decVal);
  } else {
    in.Fill(&out.llVal, sizeof out.llVal);
  }
  out.vt = type;
}

BSTR NewText(Input& in) {
  const UINT bytes = (in.Byte() % 16) * 2u;
  std::vector<char> text(bytes);
  in.Fill(text.data(), text.size());
  return SysAllocStringByteLen(text.data(), bytes);
}

SAFEARRAY* BuildArray(Input& in, Pool& pool, int depth) {
  const VARTYPE type = kElements[in.Byte() % std::size(kElements)];
  const UINT dims = 1 + in.Byte() % 3;
  SAFEARRAYBOUND bounds[3];
  for (UINT d = 0; d < dims; ++d) bounds[d] = {ULONG(in.Byte() % 4), LONG(int8_t(in.Byte()))};
  SAFEARRAY* array = SafeArrayCreate(type, dims, bounds);
  if (array == nullptr) return nullptr;
  void* data = nullptr;
  ULONG count = 1;
  for (UINT d = 0; d < dims; ++d) count *= bounds[d].cElements;
  if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
    for (ULONG i = 0; i < count; ++i) {
      char* element = static_cast<char*>(data) + size_t(i) * array->cbElements;
      if (type == VT_VARIANT) {
        *reinterpret_cast<VARIANT*>(element) = Build(in, pool, depth + 1);  // the array owns it now
      } else if (type == VT_BSTR) {
        *reinterpret_cast<BSTR*>(element) = in.Byte() % 2 ? NewText(in) : nullptr;
      } else if (type != VT_UNKNOWN && type != VT_DISPATCH) {
        in.Fill(element, array->cbElements);
      }
    }
    SafeArrayUnaccessData(array);
  }
  // A hostile descriptor: an element size its type does not have. Only where the array owns
  // nothing inside, so that its release needs no element size.
  const bool owning = type == VT_VARIANT || type == VT_BSTR || type == VT_UNKNOWN || type == VT_DISPATCH;
  if (!owning && in.Byte() % 8 == 0) array->cbElements = in.Byte();
  return array;
}

VARIANT Build(Input& in, Pool& pool, int depth) {
  VARIANT out;
  VariantInit(&out);
  const int kind = depth > 4 ? in.Byte() % 2 : in.Byte() % 8;
  switch (kind) {
    case 0: BuildScalar(in, out); break;
    case 1:
      out.vt = VT_BSTR;
      out.bstrVal = NewText(in);
      break;
    case 2:
      if (SAFEARRAY* array = BuildArray(in, pool, depth)) {
        VARTYPE type = VT_EMPTY;
        SafeArrayGetVartype(array, &type);
        out.vt = VT_ARRAY | type;
        out.parray = array;
      }
      break;
    case 3: {  // a reference to typed storage
      VARIANT& storage = pool.Holder();
      BuildScalar(in, storage);
      if (storage.vt == VT_EMPTY || storage.vt == VT_NULL || storage.vt == VT_DECIMAL) break;
      out.vt = VT_BYREF | storage.vt;
      out.byref = &storage.llVal;
      break;
    }
    case 4: {  // a reference to a variant, itself perhaps a reference
      VARIANT& target = pool.Holder();
      target = Build(in, pool, depth + 1);
      out.vt = VT_BYREF | VT_VARIANT;
      out.pvarVal = &target;
      break;
    }
    case 5: {  // a reference to an array
      SAFEARRAY* array = BuildArray(in, pool, depth);
      if (array == nullptr) break;
      VARTYPE type = VT_EMPTY;
      SafeArrayGetVartype(array, &type);
      out.vt = VT_BYREF | VT_ARRAY | type;
      out.pparray = &pool.KeepArray(array);
      break;
    }
    case 6:
      out.vt = VT_DISPATCH;
      out.pdispVal = nullptr;
      break;
    default:
      out.vt = VT_ARRAY | VT_I4;
      out.parray = nullptr;
      break;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  Pool pool;
  VARIANT& top = pool.Holder();
  top = Build(in, pool, 0);
  try {
    (void)automation::win::FromPlatform(top);
  } catch (const std::exception&) {
    // Refused: the host gets a type mismatch.
  }
  return 0;
}
