// Values crossing between the platform's variants and the runtime's: every scalar kind both
// ways, text in UTF-16 with Cyrillic, arrays with their own bounds in one and two dimensions,
// nested arrays, references, and arrays of one scalar kind as scripts and hosts pass them.
#include <gtest/gtest.h>

#include "platform/automation/errors.h"
#include "platform/automation/safe_array.h"
#include "platform/automation/variant_nesting.h"
#include "platform/automation/win/variant_bridge.h"
#include "tests/support/case_name.h"

#include <windows.h>
#include <oleauto.h>

#include <ostream>
#include <string>
#include <vector>

namespace automation::win {
namespace {

struct PlatformVariant {
  PlatformVariant() { VariantInit(&value); }
  ~PlatformVariant() { VariantClear(&value); }
  VARIANT value;
};

// `levels` one-element platform arrays around an integer, built and released level by level:
// the platform's own copy and release would recurse once per level.
class NestedPlatformArrays {
 public:
  explicit NestedPlatformArrays(int levels) {
    value.vt = VT_I4;
    value.lVal = 7;
    for (int i = 0; i < levels; ++i) {
      SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 1);
      VARIANT* element = nullptr;
      SafeArrayAccessData(array, reinterpret_cast<void**>(&element));
      *element = value;  // moved in: the array owns it now
      SafeArrayUnaccessData(array);
      value.vt = VT_ARRAY | VT_VARIANT;
      value.parray = array;
    }
  }
  ~NestedPlatformArrays() {
    while (value.vt == (VT_ARRAY | VT_VARIANT)) {
      SAFEARRAY* array = value.parray;
      VARIANT* element = nullptr;
      SafeArrayAccessData(array, reinterpret_cast<void**>(&element));
      value = *element;
      element->vt = VT_EMPTY;
      SafeArrayUnaccessData(array);
      SafeArrayDestroy(array);
    }
    VariantClear(&value);
  }
  NestedPlatformArrays(const NestedPlatformArrays&) = delete;
  NestedPlatformArrays& operator=(const NestedPlatformArrays&) = delete;

  VARIANT value;
};

// A host's value nested far beyond what the dispatcher takes converts cut below that depth, in
// bounded stack and time, and still measures too deep, so the call is refused with 1004.
TEST(VariantBridge, NestingBeyondTheLimitIsCutAndStillTooDeep) {
  struct Case {
    int levels;
    bool within;
  };
  for (const Case& c : {Case{64, true}, Case{65, false}, Case{100000, false}}) {
    SCOPED_TRACE(c.levels);
    const NestedPlatformArrays nested(c.levels);
    const Variant converted = FromPlatform(nested.value);
    EXPECT_EQ(WithinNestingLimits(converted), c.within);
    if (c.within) {
      const Variant* v = &converted;
      for (int i = 0; i < c.levels; ++i) v = &v->AsArray()[0];
      EXPECT_EQ(*v, Variant(int32_t(7)));
    }
  }
}

TEST(VariantBridge, ScalarsKeepKindAndValue) {
  struct Case {
    const char* what;
    Variant value;
    ::VARTYPE platformKind;
  };
  const Case cases[] = {
      {"empty", Variant(), ::VT_EMPTY},
      {"null", Variant::Null(), ::VT_NULL},
      {"int8", Variant(int8_t(-5)), ::VT_I1},
      {"byte", Variant(uint8_t(200)), ::VT_UI1},
      {"int16", Variant(int16_t(-30000)), ::VT_I2},
      {"uint16", Variant(uint16_t(60000)), ::VT_UI2},
      {"int32", Variant(int32_t(-2000000000)), ::VT_I4},
      {"uint32", Variant(uint32_t(4000000000u)), ::VT_UI4},
      {"int64", Variant(int64_t(-9000000000000000000)), ::VT_I8},
      {"uint64", Variant(uint64_t(18000000000000000000u)), ::VT_UI8},
      {"single", Variant(1.5f), ::VT_R4},
      {"double", Variant(-2.25), ::VT_R8},
      {"currency", Variant(Currency{1234567}), ::VT_CY},
      {"date", Variant(Date{46006.5}), ::VT_DATE},
      {"true", Variant(true), ::VT_BOOL},
      {"false", Variant(false), ::VT_BOOL},
      {"text", Variant("Оплата услуг №1"), ::VT_BSTR},
      {"empty text", Variant(""), ::VT_BSTR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlatformVariant platform;
    ToPlatform(c.value, &platform.value);
    EXPECT_EQ(platform.value.vt, c.platformKind);
    EXPECT_EQ(FromPlatform(platform.value), c.value);
  }
}

TEST(VariantBridge, TextIsUtf16OnThePlatformSide) {
  PlatformVariant platform;
  ToPlatform(Variant("Чек"), &platform.value);
  ASSERT_EQ(platform.value.vt, ::VT_BSTR);
  EXPECT_EQ(std::wstring(platform.value.bstrVal, SysStringLen(platform.value.bstrVal)), L"\u0427\u0435\u043a");
  EXPECT_EQ(platform.value.bstrVal[0], 0x0427);
  // The boolean is the platform's 16-bit -1.
  ToPlatform(Variant(true), &platform.value);
  EXPECT_EQ(platform.value.boolVal, VARIANT_TRUE);
  // 8-bit text in the Cyrillic code page arrives as the same letters.
  ToPlatform(Variant::AnsiString("\xd7\xe5\xea"), &platform.value);
  ASSERT_EQ(platform.value.vt, ::VT_BSTR);
  EXPECT_EQ(std::wstring(platform.value.bstrVal), L"\u0427\u0435\u043a");
}

TEST(VariantBridge, ArraysKeepBoundsAndNesting) {
  // A 2 x 3 table with bounds 1.. and -1.., as a host's parameter table, with a nested array.
  SafeArray table({{2, 1}, {3, -1}});
  for (int32_t i = 1; i <= 2; ++i) {
    for (int32_t j = -1; j <= 1; ++j) table.At({i, j}) = Variant(int32_t(i * 10 + j));
  }
  table.At({2, 1}) = Variant::Array({Variant("вложенный"), Variant(7)});
  const Variant value{SafeArray(table)};

  PlatformVariant platform;
  ToPlatform(value, &platform.value);
  ASSERT_EQ(platform.value.vt, ::VT_ARRAY | ::VT_VARIANT);
  ASSERT_EQ(SafeArrayGetDim(platform.value.parray), 2u);
  LONG lower = 0, upper = 0;
  SafeArrayGetLBound(platform.value.parray, 2, &lower);
  SafeArrayGetUBound(platform.value.parray, 2, &upper);
  EXPECT_EQ(lower, -1);
  EXPECT_EQ(upper, 1);
  // Element (2, 0) as the platform indexes it: 20.
  LONG index[] = {2, 0};
  PlatformVariant element;
  ASSERT_EQ(SafeArrayGetElement(platform.value.parray, index, &element.value), S_OK);
  EXPECT_EQ(element.value.vt, ::VT_I4);
  EXPECT_EQ(element.value.lVal, 20);

  EXPECT_EQ(FromPlatform(platform.value), value);
}

TEST(VariantBridge, EmptyArrayAndTypedArray) {
  PlatformVariant platform;
  ToPlatform(Variant(SafeArray(std::vector<ArrayBound>{{0, 0}})), &platform.value);
  EXPECT_EQ(FromPlatform(platform.value).AsArray().Count(1), 0u);

  // An array of texts, as a host may pass instead of an array of variants.
  SAFEARRAYBOUND bound{2, 0};
  SAFEARRAY* texts = SafeArrayCreate(::VT_BSTR, 1, &bound);
  LONG i0 = 0, i1 = 1;
  BSTR a = SysAllocString(L"один"), b = SysAllocString(L"two");
  SafeArrayPutElement(texts, &i0, a);
  SafeArrayPutElement(texts, &i1, b);
  SysFreeString(a);
  SysFreeString(b);
  PlatformVariant typed;
  typed.value.vt = ::VT_ARRAY | ::VT_BSTR;
  typed.value.parray = texts;
  EXPECT_EQ(FromPlatform(typed.value), Variant::Array({Variant("один"), Variant("two")}));
}

TEST(VariantBridge, ReferencesAreFollowed) {
  PlatformVariant target;
  target.value.vt = ::VT_I4;
  target.value.lVal = 42;
  VARIANT reference;
  VariantInit(&reference);
  reference.vt = ::VT_BYREF | ::VT_VARIANT;
  reference.pvarVal = &target.value;
  EXPECT_EQ(FromPlatform(reference), Variant(int32_t(42)));

  LONG number = 7;
  reference.vt = ::VT_BYREF | ::VT_I4;
  reference.plVal = &number;
  EXPECT_EQ(FromPlatform(reference), Variant(int32_t(7)));
}

// OutData and typed references of a script's variables get the value in their own type.
TEST(VariantBridge, WriteBackThroughReferences) {
  PlatformVariant variable;
  VARIANT reference;
  VariantInit(&reference);
  reference.vt = ::VT_BYREF | ::VT_VARIANT;
  reference.pvarVal = &variable.value;
  WriteBack(Variant::Array({Variant(0), Variant("Успешно")}), reference);
  EXPECT_EQ(FromPlatform(variable.value), Variant::Array({Variant(0), Variant("Успешно")}));

  LONG number = 0;
  reference.vt = ::VT_BYREF | ::VT_I4;
  reference.plVal = &number;
  WriteBack(Variant("42"), reference);
  EXPECT_EQ(number, 42);

  VARIANT_BOOL flag = VARIANT_FALSE;
  reference.vt = ::VT_BYREF | ::VT_BOOL;
  reference.pboolVal = &flag;
  WriteBack(Variant(true), reference);
  EXPECT_EQ(flag, VARIANT_TRUE);

  BSTR text = SysAllocString(L"old");
  reference.vt = ::VT_BYREF | ::VT_BSTR;
  reference.pbstrVal = &text;
  WriteBack(Variant(int32_t(17)), reference);
  EXPECT_EQ(std::wstring(text), L"17");
  SysFreeString(text);

  reference.vt = ::VT_BYREF | ::VT_I4;
  EXPECT_THROW(WriteBack(Variant("не число"), reference), ConversionError);
  EXPECT_EQ(number, 42);
  EXPECT_THROW(WriteBack(Variant(1), variable.value), ConversionError);  // not a reference
}

// What .NET passes for decimal: a number wherever one is taken, as the platform converts it.
struct DecimalCase {
  const char* name;
  const wchar_t* text;
  Variant expected;
};

void PrintTo(const DecimalCase& c, std::ostream* out) { *out << c.name; }

class DecimalArgument : public testing::TestWithParam<DecimalCase> {};

DECIMAL DecimalOf(const wchar_t* text) {
  DECIMAL value{};
  EXPECT_EQ(VarDecFromStr(const_cast<OLECHAR*>(text), LOCALE_INVARIANT, 0, &value), S_OK);
  return value;
}

TEST_P(DecimalArgument, BecomesCurrencyOrBeyondItsRangeADouble) {
  PlatformVariant platform;
  platform.value.decVal = DecimalOf(GetParam().text);
  platform.value.vt = ::VT_DECIMAL;
  EXPECT_EQ(FromPlatform(platform.value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(VariantBridge, DecimalArgument,
                         testing::Values(DecimalCase{"Whole", L"150", Variant(Currency{1500000})},
                                         DecimalCase{"TwoPlaces", L"-12.50", Variant(Currency{-125000})},
                                         DecimalCase{"FifthPlaceRounded", L"12.34567", Variant(Currency{123457})},
                                         DecimalCase{"BeyondCurrency", L"100000000000000000000", Variant(1e20)}),
                         halcyra::test::ByCaseName());

TEST(VariantBridge, AnOmittedArgumentIsNothingGiven) {
  PlatformVariant platform;
  platform.value.vt = ::VT_ERROR;
  platform.value.scode = DISP_E_PARAMNOTFOUND;
  EXPECT_EQ(FromPlatform(platform.value), Variant());
}

// Arrays of one scalar kind, each element read at its type's size.
struct TypedArrayCase {
  const char* name;
  ::VARTYPE type;
  std::vector<const wchar_t*> elements;  // put in through the platform's conversion from text
  Variant expected;
};

void PrintTo(const TypedArrayCase& c, std::ostream* out) { *out << c.name; }

class TypedArray : public testing::TestWithParam<TypedArrayCase> {};

TEST_P(TypedArray, ElementsKeepTheirValues) {
  const TypedArrayCase& c = GetParam();
  PlatformVariant typed;
  typed.value.vt = ::VT_ARRAY | c.type;
  typed.value.parray = SafeArrayCreateVector(c.type, 0, static_cast<ULONG>(c.elements.size()));
  ASSERT_NE(typed.value.parray, nullptr);
  for (LONG i = 0; i < static_cast<LONG>(c.elements.size()); ++i) {
    PlatformVariant element;
    element.value.vt = ::VT_BSTR;
    element.value.bstrVal = SysAllocString(c.elements[static_cast<size_t>(i)]);
    ASSERT_EQ(VariantChangeTypeEx(&element.value, &element.value, LOCALE_INVARIANT, 0, c.type), S_OK);
    void* data = c.type == ::VT_DECIMAL ? static_cast<void*>(&element.value.decVal)
                 : c.type == ::VT_BSTR  ? static_cast<void*>(element.value.bstrVal)
                                        : static_cast<void*>(&element.value.llVal);
    ASSERT_EQ(SafeArrayPutElement(typed.value.parray, &i, data), S_OK);
  }
  EXPECT_EQ(FromPlatform(typed.value), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    VariantBridge, TypedArray,
    testing::Values(
        TypedArrayCase{"Bytes", ::VT_UI1, {L"1", L"255"}, Variant::Array({Variant(uint8_t(1)), Variant(uint8_t(255))})},
        TypedArrayCase{"Shorts", ::VT_I2, {L"-2", L"3"}, Variant::Array({Variant(int16_t(-2)), Variant(int16_t(3))})},
        TypedArrayCase{"Booleans", ::VT_BOOL, {L"-1", L"0"}, Variant::Array({Variant(true), Variant(false)})},
        TypedArrayCase{"Longs", ::VT_I4, {L"-7", L"8"}, Variant::Array({Variant(int32_t(-7)), Variant(int32_t(8))})},
        TypedArrayCase{"Singles", ::VT_R4, {L"0.5"}, Variant::Array({Variant(0.5f)})},
        TypedArrayCase{"Doubles", ::VT_R8, {L"2.25", L"-1"}, Variant::Array({Variant(2.25), Variant(-1.0)})},
        TypedArrayCase{"Currencies", ::VT_CY, {L"1.2345"}, Variant::Array({Variant(Currency{12345})})},
        TypedArrayCase{"Longlongs", ::VT_I8, {L"-5000000000"}, Variant::Array({Variant(int64_t(-5000000000))})},
        TypedArrayCase{"Decimals",
                       ::VT_DECIMAL,
                       {L"10.5", L"0.0001", L"-3"},
                       Variant::Array({Variant(Currency{105000}), Variant(Currency{1}), Variant(Currency{-30000})})},
        TypedArrayCase{"Texts", ::VT_BSTR, {L"один", L"two"}, Variant::Array({Variant("один"), Variant("two")})}),
    halcyra::test::ByCaseName());

// Element types the bridge does not read, and an array whose element size is not its type's.
TEST(VariantBridge, ArraysOfUnreadElementsAreRefused) {
  PlatformVariant unknowns;
  unknowns.value.vt = ::VT_ARRAY | ::VT_UNKNOWN;
  unknowns.value.parray = SafeArrayCreateVector(::VT_UNKNOWN, 0, 1);
  EXPECT_THROW(FromPlatform(unknowns.value), ConversionError);

  PlatformVariant wide;
  SAFEARRAY* array = nullptr;
  ASSERT_EQ(SafeArrayAllocDescriptorEx(::VT_I4, 1, &array), S_OK);
  array->cbElements = 64;  // a hostile descriptor: 4-byte integers claimed 64 bytes wide
  array->rgsabound[0] = {2, 0};
  ASSERT_EQ(SafeArrayAllocData(array), S_OK);
  wide.value.vt = ::VT_ARRAY | ::VT_I4;
  wide.value.parray = array;
  EXPECT_THROW(FromPlatform(wide.value), ConversionError);
}

TEST(VariantBridge, KindsWithoutCounterpartAreRefused) {
  PlatformVariant platform;
  platform.value.vt = ::VT_ERROR;
  EXPECT_THROW(FromPlatform(platform.value), ConversionError);
}

}  // namespace
}  // namespace automation::win
