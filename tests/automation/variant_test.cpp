#include "platform/automation/variant.h"

#include <gtest/gtest.h>

#include "platform/automation/errors.h"

namespace automation {
namespace {

// The C++ type of the argument decides the kind, so 7 and int64_t{7} differ although the number is
// the same. A null object pointer is still VT_DISPATCH.
TEST(Variant, ConstructorsChooseTheKind) {
  struct Case {
    Variant value;
    VARTYPE vt;
  };
  const Case cases[] = {
      {Variant(), VT_EMPTY},
      {Variant::Null(), VT_NULL},
      {Variant(int16_t{1}), VT_I2},
      {Variant(7), VT_I4},
      {Variant(int64_t{7}), VT_I8},
      {Variant(uint8_t{7}), VT_UI1},
      {Variant(uint32_t{7}), VT_UI4},
      {Variant(1.5f), VT_R4},
      {Variant(1.5), VT_R8},
      {Variant(Currency{15000}), VT_CY},
      {Variant(Date{1.0}), VT_DATE},
      {Variant("abc"), VT_BSTR},
      {Variant(std::string("abc")), VT_BSTR},
      {Variant::AnsiString("abc"), VT_LPSTR},
      {Variant(true), VT_BOOL},
      {Variant(DispatchPtr()), VT_DISPATCH},
      {Variant::Array({1, "a"}), VT_ARRAY | VT_VARIANT},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.vt(), c.vt) << c.value;
}

TEST(Variant, CopiesAreIndependentValues) {
  Variant original = Variant::Array({1, Variant::Array({"inner"})});
  Variant copy = original;
  // The change goes two levels deep, so a copy that shared its inner array would alter the
  // original too.
  copy.AsArray()[1].AsArray()[0] = "changed";
  EXPECT_EQ(original.AsArray()[1].AsArray()[0], Variant("inner"));
  EXPECT_EQ(copy.AsArray()[1].AsArray()[0], Variant("changed"));
  EXPECT_NE(original, copy);

  Variant moved = std::move(copy);
  EXPECT_EQ(moved.AsArray()[1].AsArray()[0], Variant("changed"));
}

TEST(Variant, AssigningAnElementOfItselfKeepsTheValue) {
  Variant holder = Variant::Array({Variant::Array({42})});
  // The source lives inside the array that the assignment replaces. Its value must be secured
  // before the old contents are freed, or it would be read after destruction.
  holder = holder.AsArray()[0];
  EXPECT_EQ(holder, Variant::Array({42}));
  holder = std::move(holder.AsArray()[0]);
  EXPECT_EQ(holder, Variant(42));
}

TEST(Variant, ReferencesAreFollowedThroughAnyDepth) {
  int32_t number = 5;
  Variant typed = Variant::ByRef(number);
  Variant level1 = Variant::ByRef(typed);
  Variant level2 = Variant::ByRef(level1);
  // vt() describes the variant itself, while Kind() follows the chain level2, level1, typed,
  // number to its end.
  EXPECT_EQ(level2.vt(), VT_BYREF | VT_VARIANT);
  EXPECT_EQ(level2.Kind(), VT_I4);
  EXPECT_EQ(level2.ToInt32(), 5);
  EXPECT_EQ(level2.Value(), Variant(5));
  // References are live: a change to the variable shows up without rebuilding the chain.
  number = 6;
  EXPECT_EQ(level2.Value(), Variant(6));
  EXPECT_EQ(level2.ReferencedKind(), VT_I4);

  Variant plain = "text";
  // The chain ends at an ordinary variant, so the storage type is VT_VARIANT and not the kind of
  // text it holds. A variant that is no reference reports VT_EMPTY.
  EXPECT_EQ(Variant::ByRef(plain).ReferencedKind(), VT_VARIANT);
  EXPECT_EQ(plain.ReferencedKind(), VT_EMPTY);
}

TEST(Variant, ReferenceCycleRaisesInsteadOfLooping) {
  Variant a;
  Variant b = Variant::ByRef(a);
  // Now a refers to b and b to a, so following the chain would never end. Reading and writing must
  // both detect this.
  a = Variant::ByRef(b);
  EXPECT_THROW(a.Kind(), ConversionError);
  EXPECT_THROW(a.Value(), ConversionError);
  EXPECT_THROW(a.SetReferenced(1), ConversionError);
}

TEST(Variant, ReferenceToAnArrayReachesTheCallersArray) {
  SafeArray array = SafeArray::Vector({1, 2});
  Variant ref = Variant::ByRef(array);
  EXPECT_TRUE(ref.IsArray());
  ref.AsArray()[0] = "x";
  EXPECT_EQ(array[0], Variant("x"));
  // Value() yields the array itself and no longer a reference, so it equals a plain array variant.
  EXPECT_EQ(ref.Value(), Variant(SafeArray::Vector({"x", 2})));
}

TEST(Variant, SetReferencedConvertsToTheStorageType) {
  int16_t i2 = 0;
  uint8_t ui1 = 0;
  double r8 = 0;
  float r4 = 0;
  Currency cy;
  Date date;
  VariantBool boolean = VariantBool::False;
  std::string text;
  Variant target;

  Variant::ByRef(i2).SetReferenced(Variant(300));
  Variant::ByRef(ui1).SetReferenced(Variant("200"));
  Variant::ByRef(r8).SetReferenced(Variant("1.25"));
  Variant::ByRef(r4).SetReferenced(Variant(2));
  // 1.23456 is 12345.6 units, which rounds to 12346.
  Variant::ByRef(cy).SetReferenced(Variant(1.23456));
  // Day 0 is 30.12.1899, which makes 02.01.1900 day 3.
  Variant::ByRef(date).SetReferenced(Variant("02.01.1900"));
  Variant::ByRef(boolean).SetReferenced(Variant(true));
  Variant::ByRef(text).SetReferenced(Variant(12));
  // Variant storage takes any kind as it is, so the array arrives unconverted.
  Variant::ByRef(target).SetReferenced(Variant::Array({1}));

  EXPECT_EQ(i2, 300);
  EXPECT_EQ(ui1, 200);
  EXPECT_EQ(r8, 1.25);
  EXPECT_EQ(r4, 2.0f);
  EXPECT_EQ(cy.units, 12346);
  EXPECT_EQ(date.days, 3.0);
  EXPECT_EQ(boolean, VariantBool::True);
  EXPECT_EQ(text, "12");
  EXPECT_EQ(target, Variant::Array({1}));
}

TEST(Variant, SetReferencedRefusesValuesThatDoNotFit) {
  int16_t i2 = 0;
  uint8_t ui1 = 0;
  uint64_t ui8 = 0;
  int32_t i4 = 0;
  // 40000 exceeds the int16_t maximum of 32767 and must be refused, not wrapped.
  EXPECT_THROW(Variant::ByRef(i2).SetReferenced(Variant(40000)), ConversionError);
  EXPECT_THROW(Variant::ByRef(ui1).SetReferenced(Variant(-1)), ConversionError);
  EXPECT_THROW(Variant::ByRef(ui8).SetReferenced(Variant(-1)), ConversionError);
  EXPECT_THROW(Variant::ByRef(i4).SetReferenced(Variant("abc")), ConversionError);
  EXPECT_THROW(Variant(5).SetReferenced(Variant(1)), ConversionError);
  // A refused value leaves the variable as it was.
  EXPECT_EQ(i2, 0);
  EXPECT_EQ(i4, 0);
}

// Only a text held by the variant itself: a reference and other kinds answer null.
TEST(Variant, OwnTextIsTheHeldTextOnly) {
  std::string callers = "caller";
  Variant text("abc");
  EXPECT_EQ(*Variant("abc").OwnText(), "abc");
  EXPECT_EQ(*Variant::AnsiString("\xC0").OwnText(), "\xC0");
  EXPECT_EQ(Variant::ByRef(callers).OwnText(), nullptr);
  EXPECT_EQ(Variant::ByRef(text).OwnText(), nullptr);
  EXPECT_EQ(Variant(7).OwnText(), nullptr);
  EXPECT_EQ(Variant().OwnText(), nullptr);
}

// A boolean counts as numeric but not as an integer, and a date is neither. Text is never numeric,
// even "1", because the predicates look at the kind and not at the content.
TEST(Variant, KindPredicates) {
  EXPECT_TRUE(Variant(uint64_t{1}).IsInteger());
  EXPECT_FALSE(Variant(true).IsInteger());
  EXPECT_TRUE(Variant(true).IsNumeric());
  EXPECT_TRUE(Variant(Currency{}).IsNumeric());
  EXPECT_FALSE(Variant(Date{}).IsNumeric());
  EXPECT_TRUE(Variant::AnsiString("x").IsText());
  EXPECT_FALSE(Variant("1").IsNumeric());
}

}  // namespace
}  // namespace automation
