// The variant's standard conversions, on the storage a variant finally reaches.
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/automation/errors.h"
#include "platform/automation/module_format.h"
#include "platform/automation/variant.h"

namespace automation {
namespace {

using Slot = Variant::Slot;

// Both helpers end in a ConversionError and never return, so a switch case may finish with a call
// to one of them. CannotConvert means the kind or the text has no reading as the target, while
// Overflow means the value was read but lies outside the target's range.
[[noreturn]] void CannotConvert(VARTYPE from, VARTYPE to) {
  throw ConversionError("Could not convert variant of type (" + VarTypeName(from) + ") into type (" + VarTypeName(to) +
                        ")");
}

[[noreturn]] void Overflow(VARTYPE from, VARTYPE to) {
  throw ConversionError("Overflow while converting variant of type (" + VarTypeName(from) + ") into type (" +
                        VarTypeName(to) + ")");
}

// Nothing is checked here: the caller must have matched T to slot.kind first, since the storage is
// untyped.
template <class T>
T Read(const Slot& slot) {
  return *static_cast<const T*>(slot.data);
}

const std::string& TextOf(const Slot& slot) { return *static_cast<const std::string*>(slot.data); }

bool IsTextKind(VARTYPE kind) { return kind == VT_BSTR || kind == VT_LPSTR; }

// Rounds half to even, as the platform's default rounding does.
int64_t RoundToInt64(double value, VARTYPE from, VARTYPE to) {
  // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
  const double rounded = std::nearbyint(value);
  // The upper bound is exclusive because 2^63 is exact as a double while the largest int64_t is
  // not. Writing the test as a negated range also sends NaN to Overflow, as every comparison with
  // NaN is false; casting such values would be undefined.
  if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) Overflow(from, to);
  return static_cast<int64_t>(rounded);
}

// Rounds half to even in integers, so no digit is lost in a double. Division truncates toward zero
// and the remainder takes the sign of the value, hence the signed step. With a scale of 10000,
// 25000 units give quotient 2 and an exact half and stay 2, 35000 give 4, and -35000 go from -3 to
// -4.
int64_t CurrencyToInt64(Currency value) {
  int64_t quotient = value.units / Currency::kScale;
  const int64_t remainder = value.units % Currency::kScale;
  const int64_t twice = 2 * (remainder < 0 ? -remainder : remainder);
  const int64_t step = remainder < 0 ? -1 : 1;
  if (twice > Currency::kScale || (twice == Currency::kScale && quotient % 2 != 0)) quotient += step;
  return quotient;
}

// Accepts one whole decimal number with blanks or tabs around it. Anything else gives nullopt,
// including empty text, trailing characters as in "12x", and a number too large for int64_t; the
// caller then tries the text as a floating number.
std::optional<int64_t> TextToInt64(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // from_chars takes a minus but no plus: strip a plus, and a minus after it is a second sign.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test is what refuses a partial match: from_chars reads "2.5" as 2 without an error but
  // stops at the point.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Folds the ASCII letters only and ignores the locale; bytes of multi-byte UTF-8 characters
    // must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The shared path for integers, to which the other conversions fall back for kinds they don't
// treat themselves. The argument `to` only names the caller's target in error messages. EMPTY
// counts as 0, whereas NULL, objects and arrays reach the default and throw.
int64_t SlotToInt64(const Slot& slot, VARTYPE to) {
  switch (slot.kind) {
    case VT_EMPTY: return 0;
    case VT_I1: return Read<int8_t>(slot);
    case VT_UI1: return Read<uint8_t>(slot);
    case VT_I2: return Read<int16_t>(slot);
    case VT_UI2: return Read<uint16_t>(slot);
    case VT_I4: return Read<int32_t>(slot);
    case VT_UI4: return Read<uint32_t>(slot);
    case VT_I8: return Read<int64_t>(slot);
    case VT_UI8: {
      const uint64_t value = Read<uint64_t>(slot);
      if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) Overflow(slot.kind, to);
      return static_cast<int64_t>(value);
    }
    // True is -1, the platform's numeric value for it, so a boolean also becomes -1 as a double or
    // a currency.
    case VT_BOOL: return FromVariantBool(Read<VariantBool>(slot)) ? -1 : 0;
    case VT_R4: return RoundToInt64(Read<float>(slot), slot.kind, to);
    case VT_R8: return RoundToInt64(Read<double>(slot), slot.kind, to);
    case VT_DATE: return RoundToInt64(Read<Date>(slot).days, slot.kind, to);
    case VT_CY: return CurrencyToInt64(Read<Currency>(slot));
    case VT_BSTR:
    case VT_LPSTR: {
      // Whole numbers are tried first to keep them exact: 9007199254740993 has no double of its
      // own and would change on the way through TextToFloat.
      if (const auto whole = TextToInt64(TextOf(slot))) return *whole;
      if (const auto number = TextToFloat(TextOf(slot))) return RoundToInt64(*number, slot.kind, to);
      CannotConvert(slot.kind, to);
    }
    default: CannotConvert(slot.kind, to);
  }
}

double SlotToDouble(const Slot& slot, VARTYPE to) {
  switch (slot.kind) {
    case VT_R4: return Read<float>(slot);
    case VT_R8: return Read<double>(slot);
    case VT_DATE: return Read<Date>(slot).days;
    case VT_CY: return static_cast<double>(Read<Currency>(slot).units) / Currency::kScale;
    // Handled apart from the other integers because SlotToInt64 throws for values above the
    // int64_t maximum, which a double can still approximate.
    case VT_UI8: return static_cast<double>(Read<uint64_t>(slot));
    case VT_BSTR:
    case VT_LPSTR:
      if (const auto number = TextToFloat(TextOf(slot))) return *number;
      CannotConvert(slot.kind, to);
    default: return static_cast<double>(SlotToInt64(slot, to));
  }
}

Currency SlotToCurrency(const Slot& slot) {
  switch (slot.kind) {
    case VT_CY: return Read<Currency>(slot);
    case VT_R4:
    case VT_R8:
    case VT_DATE: {
      // Scaling comes before rounding, so the fraction is kept down to one currency unit. The
      // range test below also turns NaN away.
      const double units = std::nearbyint(SlotToDouble(slot, VT_CY) * Currency::kScale);
      if (!(units >= -9223372036854775808.0 && units < 9223372036854775808.0)) Overflow(slot.kind, VT_CY);
      return Currency{static_cast<int64_t>(units)};
    }
    case VT_BSTR:
    case VT_LPSTR:
      if (const auto amount = TextToCurrency(TextOf(slot))) return *amount;
      CannotConvert(slot.kind, VT_CY);
    default: {
      const int64_t whole = SlotToInt64(slot, VT_CY);
      // Checked before multiplying, since signed overflow would be undefined. With a scale of
      // 10000 the limit is 922337203685477 whole units in either direction.
      constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / Currency::kScale;
      if (whole > kLimit || whole < -kLimit) Overflow(slot.kind, VT_CY);
      return Currency{whole * Currency::kScale};
    }
  }
}

bool SlotToBool(const Slot& slot) {
  switch (slot.kind) {
    case VT_BOOL: return FromVariantBool(Read<VariantBool>(slot));
    // Fractional kinds are compared with zero directly; through SlotToInt64 a value of 0.4 would
    // round to 0 and read as false.
    case VT_R4: return Read<float>(slot) != 0;
    case VT_R8: return Read<double>(slot) != 0;
    case VT_DATE: return Read<Date>(slot).days != 0;
    case VT_CY: return Read<Currency>(slot).units != 0;
    case VT_UI8: return Read<uint64_t>(slot) != 0;
    case VT_BSTR:
    case VT_LPSTR: {
      const std::string& text = TextOf(slot);
      // The words are matched against the whole text without trimming. Other text counts as a
      // number, where anything but zero is true.
      if (EqualsIgnoringCase(text, "true")) return true;
      if (EqualsIgnoringCase(text, "false")) return false;
      if (const auto number = TextToFloat(text)) return *number != 0;
      CannotConvert(slot.kind, VT_BOOL);
    }
    default: return SlotToInt64(slot, VT_BOOL) != 0;
  }
}

std::string SlotToText(const Slot& slot) {
  switch (slot.kind) {
    case VT_EMPTY: return "";
    case VT_BSTR:
    case VT_LPSTR: return TextOf(slot);
    case VT_BOOL: return FromVariantBool(Read<VariantBool>(slot)) ? "True" : "False";
    case VT_R4: return SingleToText(Read<float>(slot));
    case VT_R8: return FloatToText(Read<double>(slot));
    case VT_CY: return CurrencyToText(Read<Currency>(slot));
    case VT_DATE: return DateTimeToText(Read<Date>(slot));
    case VT_UI8: return std::to_string(Read<uint64_t>(slot));
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    // SlotToInt64 reads each of these at its own width and sign; the 8-bit kinds thus print as
    // numbers, not as characters.
    case VT_I8: return std::to_string(SlotToInt64(slot, VT_BSTR));
    default: CannotConvert(slot.kind, VT_BSTR);
  }
}

template <class Int>
Int CheckedInt(int64_t value, VARTYPE from, VARTYPE to) {
  // Int is at most 32 bits wide in every use here, so both limits fit int64_t and the comparison
  // is exact. For unsigned types the minimum is 0: 300 and -1 both overflow a uint8_t.
  if (value < std::numeric_limits<Int>::min() || value > static_cast<int64_t>(std::numeric_limits<Int>::max())) {
    Overflow(from, to);
  }
  return static_cast<Int>(value);
}

// Conversion and range check finish before the assignment, so a value that throws leaves the
// caller's storage as it was.
template <class Int>
void StoreInt(void* target, const Variant& value, VARTYPE to) {
  *static_cast<Int*>(target) = CheckedInt<Int>(value.ToInt64(), value.Kind(), to);
}

}  // namespace

bool Variant::ToBool() const { return SlotToBool(Locate()); }
int64_t Variant::ToInt64() const { return SlotToInt64(Locate(), VT_I8); }
int32_t Variant::ToInt32() const {
  const Slot slot = Locate();
  // Goes to SlotToInt64 directly instead of ToInt64 so that errors name the 32-bit kind as the
  // target.
  return CheckedInt<int32_t>(SlotToInt64(slot, VT_I4), slot.kind, VT_I4);
}
Currency Variant::ToCurrency() const { return SlotToCurrency(Locate()); }
double Variant::ToDouble() const { return SlotToDouble(Locate(), VT_R8); }
std::string Variant::ToText() const { return SlotToText(Locate()); }

Date Variant::ToDate() const {
  const Slot slot = Locate();
  if (slot.kind == VT_DATE) return Read<Date>(slot);
  if (IsTextKind(slot.kind)) {
    // Text is tried as a date first and then as a plain number, which is taken as the day count a
    // Date stores.
    if (const auto date = TextToDateTime(TextOf(slot))) return *date;
    if (const auto number = TextToFloat(TextOf(slot))) return Date{*number};
    CannotConvert(slot.kind, VT_DATE);
  }
  // Other kinds become a day count too, so EMPTY gives day 0.
  return Date{SlotToDouble(slot, VT_DATE)};
}

DispatchPtr Variant::ToObject() const {
  const Slot slot = Locate();
  if (slot.kind == VT_DISPATCH) return Read<DispatchPtr>(slot);
  if (slot.kind == VT_EMPTY) return nullptr;
  CannotConvert(slot.kind, VT_DISPATCH);
}

void Variant::SetReferenced(Variant&& value) const {
  if (IsByRef()) {
    const Variant& final_variant = FinalVariant();
    if (!final_variant.IsByRef()) {
      // FinalVariant hands out a const reference, but the target was given to ByRef as a non-const
      // variant, so writing to it is allowed.
      const_cast<Variant&>(final_variant) = std::move(value);
      return;
    }
  }
  SetReferenced(static_cast<const Variant&>(value));
}

void Variant::SetReferenced(const Variant& value) const {
  if (!IsByRef()) throw ConversionError("Variant is not a reference");
  // The chain ends either at a variant holding a value, which is replaced whole whatever its kind,
  // or at a reference to typed storage, whose kind then decides the conversion below.
  const Variant& final_variant = FinalVariant();
  if (!final_variant.IsByRef()) {
    const_cast<Variant&>(final_variant) = value;
    return;
  }
  const VARTYPE kind = static_cast<VARTYPE>(final_variant.vt_ & ~VT_BYREF);
  void* target = final_variant.s_.ref;
  switch (kind) {
    case VT_I1: StoreInt<int8_t>(target, value, kind); break;
    case VT_UI1: StoreInt<uint8_t>(target, value, kind); break;
    case VT_I2: StoreInt<int16_t>(target, value, kind); break;
    case VT_UI2: StoreInt<uint16_t>(target, value, kind); break;
    case VT_I4: StoreInt<int32_t>(target, value, kind); break;
    case VT_UI4: StoreInt<uint32_t>(target, value, kind); break;
    case VT_I8: *static_cast<int64_t*>(target) = value.ToInt64(); break;
    case VT_UI8:
      // Copied directly because ToInt64 would refuse the upper half of the unsigned range. Other
      // kinds go through int64_t and must not be negative.
      if (value.Kind() == VT_UI8) {
        *static_cast<uint64_t*>(target) = Read<uint64_t>(value.Locate());
      } else {
        const int64_t number = value.ToInt64();
        if (number < 0) Overflow(value.Kind(), kind);
        *static_cast<uint64_t*>(target) = static_cast<uint64_t>(number);
      }
      break;
    case VT_R4: {
      const double number = value.ToDouble();
      // A finite number beyond the float range, such as 1e39, is an error rather than a silent
      // infinity; infinities and NaN themselves pass through.
      if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max()) Overflow(value.Kind(), kind);
      *static_cast<float*>(target) = static_cast<float>(number);
      break;
    }
    case VT_R8: *static_cast<double*>(target) = value.ToDouble(); break;
    case VT_CY: *static_cast<Currency*>(target) = value.ToCurrency(); break;
    case VT_DATE: *static_cast<Date*>(target) = value.ToDate(); break;
    case VT_BOOL: *static_cast<VariantBool*>(target) = ToVariantBool(value.ToBool()); break;
    case VT_BSTR:
    case VT_LPSTR: *static_cast<std::string*>(target) = value.ToText(); break;
    case VT_DISPATCH: *static_cast<DispatchPtr*>(target) = value.ToObject(); break;
    case VT_ARRAY | VT_VARIANT: *static_cast<SafeArray*>(target) = value.AsArray(); break;
    default: CannotConvert(value.Kind(), kind);
  }
}

}  // namespace automation
