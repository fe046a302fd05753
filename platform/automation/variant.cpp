#include "platform/automation/variant.h"

#include <ostream>

#include "platform/automation/errors.h"

namespace automation {
namespace {

constexpr VARTYPE kArrayOfVariants = VT_ARRAY | VT_VARIANT;

}  // namespace

Variant::Variant() noexcept = default;
Variant::Variant(int8_t value) : vt_(VT_I1) { s_.i1 = value; }
Variant::Variant(uint8_t value) : vt_(VT_UI1) { s_.ui1 = value; }
Variant::Variant(int16_t value) : vt_(VT_I2) { s_.i2 = value; }
Variant::Variant(uint16_t value) : vt_(VT_UI2) { s_.ui2 = value; }
Variant::Variant(int32_t value) : vt_(VT_I4) { s_.i4 = value; }
Variant::Variant(uint32_t value) : vt_(VT_UI4) { s_.ui4 = value; }
Variant::Variant(int64_t value) : vt_(VT_I8) { s_.i8 = value; }
Variant::Variant(uint64_t value) : vt_(VT_UI8) { s_.ui8 = value; }
Variant::Variant(float value) : vt_(VT_R4) { s_.r4 = value; }
Variant::Variant(double value) : vt_(VT_R8) { s_.r8 = value; }
Variant::Variant(bool value) : vt_(VT_BOOL) { s_.boolean = ToVariantBool(value); }
Variant::Variant(Currency value) : vt_(VT_CY) { s_.cy = value; }
Variant::Variant(Date value) : vt_(VT_DATE) { s_.date = value; }
Variant::Variant(std::string text) : vt_(VT_BSTR), text_(std::move(text)) {}
Variant::Variant(const char* text) : vt_(VT_BSTR), text_(text ? text : "") {}
Variant::Variant(DispatchPtr object) : vt_(VT_DISPATCH), object_(std::move(object)) {}
Variant::Variant(IDispatch* object) : Variant(DispatchPtr(object)) {}
Variant::Variant(SafeArray array) : vt_(kArrayOfVariants), array_(std::make_unique<SafeArray>(std::move(array))) {}
Variant::Variant(VARTYPE vt, void* ref) noexcept : vt_(static_cast<VARTYPE>(vt | VT_BYREF)) { s_.ref = ref; }

Variant Variant::Null() {
  Variant v;
  v.vt_ = VT_NULL;
  return v;
}

Variant Variant::AnsiString(std::string bytes) {
  // Both text kinds keep their bytes in text_, so changing the tag after construction is enough.
  Variant v(std::move(bytes));
  v.vt_ = VT_LPSTR;
  return v;
}

Variant Variant::Array(std::initializer_list<Variant> items) { return Array(std::vector<Variant>(items)); }
Variant Variant::Array(std::vector<Variant> items) { return Variant(SafeArray::Vector(std::move(items))); }

Variant Variant::ByRef(Variant& target) { return Variant(VT_VARIANT, &target); }
Variant Variant::ByRef(int8_t& target) { return Variant(VT_I1, &target); }
Variant Variant::ByRef(uint8_t& target) { return Variant(VT_UI1, &target); }
Variant Variant::ByRef(int16_t& target) { return Variant(VT_I2, &target); }
Variant Variant::ByRef(uint16_t& target) { return Variant(VT_UI2, &target); }
Variant Variant::ByRef(int32_t& target) { return Variant(VT_I4, &target); }
Variant Variant::ByRef(uint32_t& target) { return Variant(VT_UI4, &target); }
Variant Variant::ByRef(int64_t& target) { return Variant(VT_I8, &target); }
Variant Variant::ByRef(uint64_t& target) { return Variant(VT_UI8, &target); }
Variant Variant::ByRef(float& target) { return Variant(VT_R4, &target); }
Variant Variant::ByRef(double& target) { return Variant(VT_R8, &target); }
Variant Variant::ByRef(Currency& target) { return Variant(VT_CY, &target); }
Variant Variant::ByRef(Date& target) { return Variant(VT_DATE, &target); }
Variant Variant::ByRef(VariantBool& target) { return Variant(VT_BOOL, &target); }
Variant Variant::ByRef(std::string& target) { return Variant(VT_BSTR, &target); }
Variant Variant::ByRefAnsi(std::string& target) { return Variant(VT_LPSTR, &target); }
Variant Variant::ByRef(DispatchPtr& target) { return Variant(VT_DISPATCH, &target); }
Variant Variant::ByRef(SafeArray& target) { return Variant(kArrayOfVariants, &target); }

// An array is duplicated with its own store, an object is shared, and a reference copies just the
// pointer, so both copies then name the same caller storage.
Variant::Variant(const Variant& other)
    : vt_(other.vt_),
      s_(other.s_),
      text_(other.text_),
      object_(other.object_),
      array_(other.array_ ? std::make_unique<SafeArray>(*other.array_) : nullptr) {}

// The source ends up EMPTY. Its scalar bits stay behind, but with that tag nothing reads them, and
// its array tag never survives without an array.
Variant::Variant(Variant&& other) noexcept
    : vt_(std::exchange(other.vt_, VT_EMPTY)),
      s_(other.s_),
      text_(std::move(other.text_)),
      object_(std::move(other.object_)),
      array_(std::move(other.array_)) {}

Variant& Variant::operator=(const Variant& other) {
  // The copy is finished before this variant changes, so a throwing copy leaves the old value
  // intact, and other may be an element of this variant's own array.
  if (this != &other) *this = Variant(other);
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this == &other) return *this;
  // Move out first: other may live inside the array this variant is about to drop.
  Variant taken(std::move(other));
  std::unique_ptr<SafeArray> dropped = std::move(array_);
  vt_ = taken.vt_;
  s_ = taken.s_;
  text_ = std::move(taken.text_);
  object_ = std::move(taken.object_);
  array_ = std::move(taken.array_);
  if (dropped) ReleaseNested(std::move(dropped));
  return *this;
}

Variant::~Variant() {
  if (array_) ReleaseNested(std::move(array_));
}

void Variant::ReleaseNested(std::unique_ptr<SafeArray> array) noexcept {
  const auto holdsArrays = [](const SafeArray& a) {
    for (const Variant& element : a.Elements()) {
      if (element.array_) return true;
    }
    return false;
  };
  if (!holdsArrays(*array)) return;  // the common flat array: no list to keep
  try {
    std::vector<std::unique_ptr<SafeArray>> pending;
    pending.push_back(std::move(array));
    while (!pending.empty()) {
      std::unique_ptr<SafeArray> current = std::move(pending.back());
      pending.pop_back();
      for (Variant& element : current->Elements()) {
        if (element.array_) pending.push_back(std::move(element.array_));
      }
    }
  } catch (...) {
    // No memory for the list: what is left goes the recursive way.
  }
}

const Variant& Variant::FinalVariant() const {
  const Variant* v = this;
  // Stops at a value or at a reference to typed storage. A chain of 64 references still resolves;
  // the 65th throws, which also ends a variant that refers to itself.
  for (int depth = 0; v->vt_ == (VT_VARIANT | VT_BYREF); ++depth) {
    if (depth == kMaxReferenceDepth) throw ConversionError("Variant references nest too deep");
    v = static_cast<const Variant*>(v->s_.ref);
  }
  return *v;
}

void* Variant::ValueStorage() const {
  auto* self = const_cast<Variant*>(this);
  switch (vt_) {
    case VT_BSTR:
    case VT_LPSTR: return &self->text_;
    case VT_DISPATCH: return &self->object_;
    case kArrayOfVariants: return self->array_.get();
    default: return &self->s_;
  }
}

Variant::Slot Variant::Locate() const {
  const Variant& v = FinalVariant();
  // A reference left at this point leads to typed storage: VT_I4 | VT_BYREF turns into VT_I4 with
  // the caller's pointer. A reference to a variant holding an int32_t instead yields VT_I4 with
  // the address of that variant's union.
  if (v.IsByRef()) return {static_cast<VARTYPE>(v.vt_ & ~VT_BYREF), v.s_.ref};
  return {v.vt_, v.ValueStorage()};
}

VARTYPE Variant::Kind() const { return Locate().kind; }

bool Variant::IsText() const {
  const VARTYPE k = Kind();
  return k == VT_BSTR || k == VT_LPSTR;
}

bool Variant::IsInteger() const {
  switch (Kind()) {
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_I8:
    case VT_UI8: return true;
    default: return false;
  }
}

bool Variant::IsNumeric() const {
  switch (Kind()) {
    case VT_BOOL:
    case VT_R4:
    case VT_R8:
    case VT_CY: return true;
    default: return IsInteger();
  }
}

Variant Variant::Value() const {
  const Slot slot = Locate();
  switch (slot.kind) {
    case VT_EMPTY: return Variant();
    case VT_NULL: return Null();
    case VT_I1: return Variant(*static_cast<int8_t*>(slot.data));
    case VT_UI1: return Variant(*static_cast<uint8_t*>(slot.data));
    case VT_I2: return Variant(*static_cast<int16_t*>(slot.data));
    case VT_UI2: return Variant(*static_cast<uint16_t*>(slot.data));
    case VT_I4: return Variant(*static_cast<int32_t*>(slot.data));
    case VT_UI4: return Variant(*static_cast<uint32_t*>(slot.data));
    case VT_I8: return Variant(*static_cast<int64_t*>(slot.data));
    case VT_UI8: return Variant(*static_cast<uint64_t*>(slot.data));
    case VT_R4: return Variant(*static_cast<float*>(slot.data));
    case VT_R8: return Variant(*static_cast<double*>(slot.data));
    case VT_CY: return Variant(*static_cast<Currency*>(slot.data));
    case VT_DATE: return Variant(*static_cast<Date*>(slot.data));
    // Passing through bool normalises the value: a referenced VariantBool that contains 1 comes
    // back as -1.
    case VT_BOOL: return Variant(FromVariantBool(*static_cast<VariantBool*>(slot.data)));
    case VT_BSTR: return Variant(*static_cast<std::string*>(slot.data));
    case VT_LPSTR: return AnsiString(*static_cast<std::string*>(slot.data));
    case VT_DISPATCH: return Variant(*static_cast<DispatchPtr*>(slot.data));
    case kArrayOfVariants: return Variant(*static_cast<SafeArray*>(slot.data));
    default: throw ConversionError("Unsupported variant type " + VarTypeName(slot.kind));
  }
}

const SafeArray& Variant::AsArray() const {
  const Slot slot = Locate();
  if (slot.kind != kArrayOfVariants) throw ConversionError("Variant is not an array");
  return *static_cast<const SafeArray*>(slot.data);
}

SafeArray& Variant::AsArray() {
  // For a reference this is the caller's array, so changes made through the result show up there.
  const Slot slot = Locate();
  if (slot.kind != kArrayOfVariants) throw ConversionError("Variant is not an array");
  return *static_cast<SafeArray*>(slot.data);
}

VARTYPE Variant::ReferencedKind() const {
  const Variant& v = FinalVariant();
  if (v.IsByRef()) return static_cast<VARTYPE>(v.vt_ & ~VT_BYREF);
  // Getting here means the walk ended at a variant holding a value. If this variant was a
  // reference the storage is that variant, otherwise there was no reference at all and the answer
  // is VT_EMPTY.
  return IsByRef() ? VARTYPE{VT_VARIANT} : VARTYPE{VT_EMPTY};
}

bool operator==(const Variant& a, const Variant& b) {
  if (a.vt_ != b.vt_) return false;
  if (a.IsByRef()) return a.s_.ref == b.s_.ref;
  switch (a.vt_) {
    case VT_EMPTY:
    case VT_NULL: return true;
    case VT_I1: return a.s_.i1 == b.s_.i1;
    case VT_UI1: return a.s_.ui1 == b.s_.ui1;
    case VT_I2: return a.s_.i2 == b.s_.i2;
    case VT_UI2: return a.s_.ui2 == b.s_.ui2;
    case VT_I4: return a.s_.i4 == b.s_.i4;
    case VT_UI4: return a.s_.ui4 == b.s_.ui4;
    case VT_I8: return a.s_.i8 == b.s_.i8;
    case VT_UI8: return a.s_.ui8 == b.s_.ui8;
    case VT_R4: return a.s_.r4 == b.s_.r4;
    case VT_R8: return a.s_.r8 == b.s_.r8;
    case VT_CY: return a.s_.cy == b.s_.cy;
    case VT_DATE: return a.s_.date == b.s_.date;
    case VT_BOOL: return a.s_.boolean == b.s_.boolean;
    case VT_BSTR:
    case VT_LPSTR: return a.text_ == b.text_;
    case VT_DISPATCH: return a.object_ == b.object_;
    case kArrayOfVariants: return *a.array_ == *b.array_;
    default: return false;
  }
}

std::ostream& operator<<(std::ostream& out, const Variant& value) {
  out << VarTypeName(value.vt());
  // Prints the address finally reached, not the value. Returning here also means that the array
  // branch below sees owned arrays only.
  if (value.IsByRef()) return out << "@" << value.Locate().data;
  if (value.IsArray()) {
    const SafeArray& array = value.AsArray();
    out << "[";
    const char* separator = "";
    // Elements come in storage order, so a 2 by 2 array prints as one flat list of four, while an
    // array nested as an element prints its own brackets. Without an element store the result is
    // "[]".
    for (const Variant& element : array.Elements()) {
      out << separator << element;
      separator = ", ";
    }
    return out << "]";
  }
  try {
    return out << "(" << value.ToText() << ")";
  } catch (const AutomationError&) {
    return out;
  }
}

}  // namespace automation
