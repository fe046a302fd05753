#pragma once
// The automation value: one of the kinds of vartype.h, an array of variants, or a reference to
// caller storage of any of these (VT_BYREF). A variant owns its value like any C++ value type;
// a reference owns nothing and must not outlive the storage it points to.
//
// Reading (Kind, To*, AsArray, AsObject) follows references, through references to variants
// of any depth. The To* conversions are the standard ones of the platform with the module's
// fixed formatting (module_format.h) and throw ConversionError when a value cannot be converted.
//
// Text (VT_BSTR) is UTF-8; VT_LPSTR holds 8-bit bytes as given. Like any C++ value, one variant
// is not for concurrent use from several threads; distinct variants are independent.
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/automation/com_ptr.h"
#include "platform/automation/export.h"
#include "platform/automation/safe_array.h"
#include "platform/automation/values.h"
#include "platform/automation/vartype.h"

namespace automation {

class AUTOMATION_API Variant {
 public:
  // A chain of references to variants longer than this is treated as a cycle.
  static constexpr int kMaxReferenceDepth = 64;

  Variant() noexcept;
  Variant(int8_t value);
  Variant(uint8_t value);
  Variant(int16_t value);
  Variant(uint16_t value);
  Variant(int32_t value);
  Variant(uint32_t value);
  Variant(int64_t value);
  Variant(uint64_t value);
  Variant(float value);
  Variant(double value);
  Variant(bool value);
  Variant(Currency value);
  Variant(Date value);
  Variant(std::string text);  // VT_BSTR
  Variant(const char* text);  // VT_BSTR
  Variant(DispatchPtr object);
  // Shares the object (adds a reference). Without this an object pointer would turn into a
  // boolean by the language's pointer conversion.
  Variant(IDispatch* object);
  // Any other pointer has no variant kind; refused rather than read as a boolean.
  template <class T>
  requires(!std::is_convertible_v<T*, IDispatch*> && !std::is_same_v<std::remove_cv_t<T>, char>) Variant(T*)
  = delete;
  Variant(SafeArray array);

  static Variant Null();
  static Variant AnsiString(std::string bytes);  // VT_LPSTR: 8-bit text, bytes as given
  // One-dimensional, lower bound 0.
  static Variant Array(std::initializer_list<Variant> items);
  static Variant Array(std::vector<Variant> items);

  // References to caller storage.
  static Variant ByRef(Variant& target);
  static Variant ByRef(int8_t& target);
  static Variant ByRef(uint8_t& target);
  static Variant ByRef(int16_t& target);
  static Variant ByRef(uint16_t& target);
  static Variant ByRef(int32_t& target);
  static Variant ByRef(uint32_t& target);
  static Variant ByRef(int64_t& target);
  static Variant ByRef(uint64_t& target);
  static Variant ByRef(float& target);
  static Variant ByRef(double& target);
  static Variant ByRef(Currency& target);
  static Variant ByRef(Date& target);
  static Variant ByRef(VariantBool& target);
  static Variant ByRef(std::string& target);      // text (VT_BSTR)
  static Variant ByRefAnsi(std::string& target);  // 8-bit string (VT_LPSTR)
  static Variant ByRef(DispatchPtr& target);
  static Variant ByRef(SafeArray& target);

  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant();

  // The kind code as stored, VT_BYREF and VT_ARRAY bits included.
  VARTYPE vt() const { return vt_; }
  bool IsByRef() const { return (vt_ & VT_BYREF) != 0; }

  // The text or 8-bit string the variant holds itself, not through a reference; null for any
  // other kind. Read in line: walks over long lists of texts ask it of every element.
  const std::string* OwnText() const { return vt_ == VT_BSTR || vt_ == VT_LPSTR ? &text_ : nullptr; }

  // The kind of the value, references followed; VT_ARRAY | VT_VARIANT for arrays.
  VARTYPE Kind() const;
  bool IsEmpty() const { return Kind() == VT_EMPTY; }
  bool IsNull() const { return Kind() == VT_NULL; }
  bool IsArray() const { return (Kind() & VT_ARRAY) != 0; }
  bool IsObject() const { return Kind() == VT_DISPATCH; }
  bool IsText() const;     // text or 8-bit string
  bool IsInteger() const;  // signed and unsigned integers of every width
  bool IsNumeric() const;  // integers, boolean, single, double, currency

  // A copy of the value with every reference followed: a reference gives the referenced
  // value, never another reference.
  Variant Value() const;

  // Standard conversions.
  bool ToBool() const;
  int32_t ToInt32() const;
  int64_t ToInt64() const;
  Currency ToCurrency() const;
  double ToDouble() const;
  Date ToDate() const;
  std::string ToText() const;
  // An automation object, or null for EMPTY; other kinds do not convert.
  DispatchPtr ToObject() const;

  // The array a variant holds or references; throws ConversionError for other kinds.
  const SafeArray& AsArray() const;
  SafeArray& AsArray();

  // For a reference: the kind of the caller storage it finally reaches, following references
  // to variants. VT_VARIANT when that storage is a variant holding a value.
  VARTYPE ReferencedKind() const;
  // Stores value into the caller storage a reference reaches: a variant receives a copy; typed
  // storage receives the value converted to its type (booleans as VariantBool). Throws
  // ConversionError when this is no reference or the value does not convert.
  void SetReferenced(const Variant& value) const;
  // The same, moving the value into a variant's storage (a large array is handed over, not
  // copied); typed storage converts it as above.
  void SetReferenced(Variant&& value) const;

  // Same kind and same value; references compare by the storage they point to.
  friend AUTOMATION_API bool operator==(const Variant& a, const Variant& b);

  // Storage of a value of base kind `kind`, references followed. For internal use by the
  // runtime's conversions.
  struct Slot {
    VARTYPE kind;
    void* data;
  };
  Slot Locate() const;

 private:
  union Scalar {
    int8_t i1;
    uint8_t ui1;
    int16_t i2;
    uint16_t ui2;
    int32_t i4;
    uint32_t ui4;
    int64_t i8;
    uint64_t ui8;
    float r4;
    double r8;
    Currency cy;
    Date date;
    VariantBool boolean;
    void* ref;
  };

  Variant(VARTYPE vt, void* ref) noexcept;
  // Releases an array level by level, so that a value nested deeper than the stack allows is
  // released all the same.
  static void ReleaseNested(std::unique_ptr<SafeArray> array) noexcept;
  void* ValueStorage() const;
  const Variant& FinalVariant() const;  // follows references to variants

  VARTYPE vt_ = VT_EMPTY;
  Scalar s_{.i8 = 0};
  std::string text_;
  DispatchPtr object_;
  std::unique_ptr<SafeArray> array_;
};

// A debugging view for test output: kind name and value.
AUTOMATION_API std::ostream& operator<<(std::ostream& out, const Variant& value);

}  // namespace automation
