// Variants through the C interface: every kind the driver uses built and read back, arrays with
// their bounds, and the failures a host sees instead of an exception.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/sdk/c_api_fixture.h"
#include "tests/support/case_name.h"

namespace sdk_test {
namespace {

struct KindCase {
  const char* name;
  std::function<am_hresult(am_variant*)> build;
  am_vartype kind;
  std::string text;  // the value read back as text, or <the failure's text>
};
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

class CApiKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(CApiKinds, BuildsTheKindAndReadsItBack) {
  const KindCase& c = GetParam();
  VariantHandle v = NewVariant();
  ASSERT_EQ(c.build(v.get()), AM_S_OK) << am_last_error();
  EXPECT_EQ(am_variant_kind(v.get()), c.kind);
  EXPECT_EQ(am_variant_type(v.get()), c.kind);
  EXPECT_EQ(Text(v.get()), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CApiKinds,
    ::testing::Values(
        KindCase{"Empty", [](am_variant* v) { return am_variant_set_empty(v); }, AM_VT_EMPTY, ""},
        KindCase{"Null", [](am_variant* v) { return am_variant_set_null(v); }, AM_VT_NULL,
                 "<Could not convert variant of type (Null) into type (String)>"},
        KindCase{"Int32", [](am_variant* v) { return am_variant_set_int32(v, -42); }, AM_VT_I4, "-42"},
        KindCase{"Int64", [](am_variant* v) { return am_variant_set_int64(v, 5000000000); }, AM_VT_I8, "5000000000"},
        KindCase{"Double", [](am_variant* v) { return am_variant_set_double(v, 2.5); }, AM_VT_R8, "2.5"},
        KindCase{"Currency", [](am_variant* v) { return am_variant_set_currency(v, 1234500); }, AM_VT_CY, "123.45"},
        KindCase{"Date", [](am_variant* v) { return am_variant_set_date(v, 2.0); }, AM_VT_DATE, "01.01.1900"},
        KindCase{"Text", [](am_variant* v) { return am_variant_set_text(v, "Привет", 12); }, AM_VT_BSTR, "Привет"},
        KindCase{"TextWithZeroByte", [](am_variant* v) { return am_variant_set_text(v, "a\0b", 3); }, AM_VT_BSTR,
                 std::string("a\0b", 3)},
        KindCase{"True", [](am_variant* v) { return am_variant_set_bool(v, 7); }, AM_VT_BOOL, "True"},
        KindCase{"False", [](am_variant* v) { return am_variant_set_bool(v, 0); }, AM_VT_BOOL, "False"}),
    halcyra::test::ByCaseName());

TEST(CApiValues, NumbersReadBackExactly) {
  VariantHandle v = NewVariant();
  int64_t i64 = 0;
  ASSERT_EQ(am_variant_set_int64(v.get(), INT64_MIN), AM_S_OK);
  ASSERT_EQ(am_variant_get_int64(v.get(), &i64), AM_S_OK);
  EXPECT_EQ(i64, INT64_MIN);
  int64_t units = 0;
  ASSERT_EQ(am_variant_set_currency(v.get(), -15), AM_S_OK);
  ASSERT_EQ(am_variant_get_currency(v.get(), &units), AM_S_OK);
  EXPECT_EQ(units, -15);
  double days = 0;
  ASSERT_EQ(am_variant_set_date(v.get(), 45000.75), AM_S_OK);
  ASSERT_EQ(am_variant_get_date(v.get(), &days), AM_S_OK);
  EXPECT_EQ(days, 45000.75);
  int flag = 0;
  ASSERT_EQ(am_variant_set_int32(v.get(), 3), AM_S_OK);
  ASSERT_EQ(am_variant_get_bool(v.get(), &flag), AM_S_OK);
  EXPECT_EQ(flag, 1);
}

TEST(CApiValues, AReferenceReadsAndWritesItsTarget) {
  VariantHandle target = TextVariant("before");
  VariantHandle ref = NewVariant();
  ASSERT_EQ(am_variant_set_ref(ref.get(), target.get()), AM_S_OK);
  EXPECT_EQ(am_variant_type(ref.get()), AM_VT_BYREF | AM_VT_VARIANT);
  EXPECT_EQ(am_variant_kind(ref.get()), AM_VT_BSTR);
  EXPECT_EQ(Text(ref.get()), "before");
  VariantHandle value = NewVariant();
  ASSERT_EQ(am_variant_set_int32(value.get(), 9), AM_S_OK);
  ASSERT_EQ(am_variant_store(ref.get(), value.get()), AM_S_OK);
  EXPECT_EQ(am_variant_kind(target.get()), AM_VT_I4);
  // A copy of a reference is the value, not another reference.
  VariantHandle copy = NewVariant();
  ASSERT_EQ(am_variant_copy(copy.get(), ref.get()), AM_S_OK);
  EXPECT_EQ(am_variant_type(copy.get()), AM_VT_I4);
}

TEST(CApiArrays, TwoDimensionsKeepTheirBoundsAndElements) {
  VariantHandle array = NewVariant();
  const am_bound bounds[] = {{2, 1}, {3, -1}};
  ASSERT_EQ(am_variant_set_array(array.get(), 2, bounds), AM_S_OK);
  EXPECT_EQ(am_variant_kind(array.get()), AM_VT_ARRAY | AM_VT_VARIANT);
  for (int32_t i = 1; i <= 2; ++i) {
    for (int32_t j = -1; j <= 1; ++j) {
      VariantHandle element = TextVariant(std::to_string(i) + "," + std::to_string(j));
      const int32_t index[] = {i, j};
      ASSERT_EQ(am_array_put(array.get(), index, element.get()), AM_S_OK) << am_last_error();
    }
  }
  uint32_t dims = 0;
  ASSERT_EQ(am_array_dims(array.get(), &dims), AM_S_OK);
  EXPECT_EQ(dims, 2u);
  am_bound second{};
  ASSERT_EQ(am_array_bound(array.get(), 2, &second), AM_S_OK);
  EXPECT_EQ(second.count, 3u);
  EXPECT_EQ(second.lower_bound, -1);
  VariantHandle element = NewVariant();
  const int32_t index[] = {2, -1};
  ASSERT_EQ(am_array_get(array.get(), index, element.get()), AM_S_OK);
  EXPECT_EQ(Text(element.get()), "2,-1");
}

struct FailureCase {
  const char* name;
  std::function<am_hresult()> call;
  am_hresult expected;
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class CApiFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CApiFailures, AnswerACodeAndATextInsteadOfThrowing) {
  const FailureCase& c = GetParam();
  EXPECT_EQ(c.call(), c.expected);
  EXPECT_STRNE(am_last_error(), "");
  // The next success clears the text.
  am_variant* v = nullptr;
  ASSERT_EQ(am_variant_new(&v), AM_S_OK);
  EXPECT_STREQ(am_last_error(), "");
  am_variant_free(v);
}

am_hresult WithArray(const std::function<am_hresult(am_variant*)>& use) {
  VariantHandle array = NewVariant();
  const am_bound bound{2, 0};
  am_variant_set_array(array.get(), 1, &bound);
  return use(array.get());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CApiFailures,
    ::testing::Values(FailureCase{"TextThatIsNoNumber",
                                  [] {
                                    int32_t value = 0;
                                    return am_variant_get_int32(TextVariant("abc").get(), &value);
                                  },
                                  AM_DISP_E_TYPEMISMATCH},
                      FailureCase{"ArrayAsText",
                                  [] {
                                    return WithArray([](am_variant* a) {
                                      char* text = nullptr;
                                      return am_variant_get_text(a, &text, nullptr);
                                    });
                                  },
                                  AM_DISP_E_TYPEMISMATCH},
                      FailureCase{"DimsOfAScalar",
                                  [] {
                                    uint32_t dims = 0;
                                    return am_array_dims(TextVariant("x").get(), &dims);
                                  },
                                  AM_DISP_E_TYPEMISMATCH},
                      FailureCase{"IndexPastTheBound",
                                  [] {
                                    return WithArray([](am_variant* a) {
                                      const int32_t index[] = {2};
                                      return am_array_get(a, index, NewVariant().get());
                                    });
                                  },
                                  AM_DISP_E_BADINDEX},
                      FailureCase{"DimensionZero",
                                  [] {
                                    return WithArray([](am_variant* a) {
                                      am_bound bound{};
                                      return am_array_bound(a, 0, &bound);
                                    });
                                  },
                                  AM_DISP_E_BADINDEX},
                      FailureCase{"NoDimension", [] { return am_variant_set_array(NewVariant().get(), 0, nullptr); },
                                  AM_E_INVALIDARG},
                      FailureCase{"TooManyDimensions",
                                  [] {
                                    std::vector<am_bound> bounds(65, am_bound{1, 0});
                                    return am_variant_set_array(NewVariant().get(), 65, bounds.data());
                                  },
                                  AM_E_INVALIDARG},
                      FailureCase{"TooManyElements",
                                  [] {
                                    const am_bound bounds[] = {{1u << 13, 0}, {1u << 13, 0}};
                                    return am_variant_set_array(NewVariant().get(), 2, bounds);
                                  },
                                  AM_DISP_E_BADINDEX},
                      FailureCase{"StoreThroughNoReference",
                                  [] { return am_variant_store(TextVariant("x").get(), TextVariant("y").get()); },
                                  AM_DISP_E_TYPEMISMATCH},
                      FailureCase{"ReferenceToItself",
                                  [] {
                                    VariantHandle v = NewVariant();
                                    return am_variant_set_ref(v.get(), v.get());
                                  },
                                  AM_E_INVALIDARG},
                      FailureCase{"ReferenceCycle",
                                  [] {
                                    VariantHandle a = NewVariant();
                                    VariantHandle b = NewVariant();
                                    am_variant_set_ref(a.get(), b.get());
                                    am_variant_set_ref(b.get(), a.get());
                                    int32_t value = 0;
                                    return am_variant_get_int32(a.get(), &value);
                                  },
                                  AM_DISP_E_TYPEMISMATCH},
                      FailureCase{"NullVariant", [] { return am_variant_set_int32(nullptr, 1); }, AM_E_POINTER},
                      FailureCase{"NullOut", [] { return am_variant_get_int32(TextVariant("1").get(), nullptr); },
                                  AM_E_POINTER},
                      FailureCase{"NullTextWithLength",
                                  [] { return am_variant_set_text(NewVariant().get(), nullptr, 3); }, AM_E_POINTER},
                      FailureCase{"NullNewOut", [] { return am_variant_new(nullptr); }, AM_E_POINTER},
                      FailureCase{"NullShareOut",
                                  [] {
                                    am_object* none = nullptr;
                                    return am_object_share(none, nullptr);
                                  },
                                  AM_E_POINTER}),
    halcyra::test::ByCaseName());

TEST(CApiErrors, TheLastErrorBelongsToTheFailingThread) {
  int32_t value = 0;
  ASSERT_EQ(am_variant_get_int32(TextVariant("abc").get(), &value), AM_DISP_E_TYPEMISMATCH);
  std::string seenElsewhere = "unset";
  std::thread([&] { seenElsewhere = am_last_error(); }).join();
  EXPECT_EQ(seenElsewhere, "");
  EXPECT_STRNE(am_last_error(), "");
}

}  // namespace
}  // namespace sdk_test
