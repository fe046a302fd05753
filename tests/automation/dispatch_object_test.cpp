/*
 * Checks the object side of automation: reference counting, one-time teardown, object variants and
 * late-bound calls by name. Calculator is the callee, and it reports its lifetime through a
 * counter owned by the test. Objects live in an inner block where their destruction is checked, so
 * that all pointers and variants are gone before the counter is read. CallMethod reaches
 * Calculator through GetIDsOfNames and then Invoke, and its failures come back as CallError.
 */
#include "platform/automation/dispatch_object.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "platform/automation/errors.h"
#include "platform/automation/late_call.h"
#include "platform/automation/variant.h"

namespace automation {
namespace {

// Answers "Add" (sum of two numbers) and "Swap" (exchanges two referenced variants); fails
// everything else the way a callee does.
class Calculator : public DispatchObject {
 public:
  // The counter must outlive the object, since the destructor writes to it. It reads 1 while a
  // single instance lives and 0 once that is destroyed.
  explicit Calculator(int* alive) : alive_(alive) { ++*alive_; }
  ~Calculator() override { --*alive_; }

  void Initialize() override { initialized = true; }
  bool initialized = false;

  HRESULT GetTypeInfoCount(uint32_t* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // Only the first name is looked up. An unknown name answers E_NOTIMPL, a code Invoke never
  // returns here, so a test can tell which of the two steps failed.
  HRESULT GetIDsOfNames(const Guid&, const char* const* names, uint32_t, LCID, DISPID* ids) override {
    const std::string name = names[0];
    *ids = name == "Add" ? 1 : name == "Swap" ? 2 : name == "Fail" ? 3 : DISPID_UNKNOWN;
    return *ids == DISPID_UNKNOWN ? E_NOTIMPL : S_OK;
  }
  HRESULT Invoke(DISPID id, const Guid&, LCID, uint16_t, DISPPARAMS* params, Variant* result, EXCEPINFO* info,
                 uint32_t*) override {
    if (id == 1) {
      // last-first: rgvarg[1] is the first argument
      *result = params->rgvarg[1].ToInt32() - 0 + params->rgvarg[0].ToInt32();
      return S_OK;
    }
    if (id == 2) {
      // The first value has to be copied out before its storage is overwritten. Otherwise swapping
      // "a" and "b" would leave "b" in both places.
      const Variant first = params->rgvarg[1].Value();
      params->rgvarg[1].SetReferenced(params->rgvarg[0].Value());
      params->rgvarg[0].SetReferenced(first);
      return S_OK;
    }
    // Reached by any id other than 1 and 2, which in these tests means "Fail" (3). The details
    // travel in the exception record and the return code only announces them.
    info->scode = 1001;
    info->bstrSource = "Calculator";
    info->bstrDescription = "refused";
    return DISP_E_EXCEPTION;
  }

 private:
  int* alive_;
};

TEST(DispatchObject, ReferenceCountingDestroysOnLastRelease) {
  int alive = 0;
  {
    ComPtr<Calculator> object = CreateObject<Calculator>(&alive);
    EXPECT_TRUE(object->initialized);
    EXPECT_EQ(alive, 1);
    DispatchPtr as_dispatch = QueryAs<IDispatch>(object.get(), IID_IDispatch);
    ASSERT_TRUE(as_dispatch);
    Variant holder(as_dispatch);
    // Copying the variant shares the object and does not clone it, so the pointer compared below
    // stays the same.
    Variant copy = holder;
    EXPECT_EQ(copy.ToObject(), as_dispatch);
    EXPECT_FALSE(QueryAs<IDispatch>(object.get(), IID_IClassFactory));
  }
  EXPECT_EQ(alive, 0);
}

// A bare object pointer makes an object variant sharing the object, never a boolean; other
// pointers make no variant at all.
static_assert(!std::is_constructible_v<Variant, int*>);
static_assert(!std::is_constructible_v<Variant, const std::string*>);
static_assert(!std::is_constructible_v<Variant, IUnknown*>);
// Text has to convert implicitly because argument lists mix plain literals, as in {2, "40"} below.
static_assert(std::is_convertible_v<const char*, Variant>);

TEST(DispatchObject, BarePointerMakesAnObjectVariant) {
  int alive = 0;
  {
    ComPtr<Calculator> object = CreateObject<Calculator>(&alive);
    Variant holder = object.get();
    EXPECT_EQ(holder.vt(), VT_DISPATCH);
    EXPECT_EQ(holder.ToObject().get(), object.get());
    object.reset();
    EXPECT_EQ(alive, 1);  // the variant holds its own reference
    IDispatch* none = nullptr;
    // A null object pointer still gives an object variant, not an empty one, and reading it back
    // yields null without throwing.
    EXPECT_EQ(Variant(none).vt(), VT_DISPATCH);
    EXPECT_EQ(Variant(none).ToObject(), nullptr);
  }
  EXPECT_EQ(alive, 0);
}

// Teardown that calls virtual operations and hands its own reference around.
class Teardown : public Calculator {
 public:
  Teardown(int* alive, int* torn) : Calculator(alive), torn_(torn) {}
  // Taking and dropping a reference here moves the count up and back down again. That second drop
  // must not start another teardown, which would raise the counter to 2.
  void BeforeDestroy() noexcept override {
    ++*torn_;
    const ComPtr<Teardown> self(this);  // taken and dropped during teardown
    EXPECT_EQ(self->initialized, true);
  }

 private:
  int* torn_;
};

TEST(DispatchObject, TeardownRunsOnceWhileTheObjectIsWhole) {
  int alive = 0;
  int torn = 0;
  {
    ComPtr<Teardown> object = CreateObject<Teardown>(&alive, &torn);
    ComPtr<Teardown> second = object;
    // One of two references is gone, so teardown must not have started yet.
    object.reset();
    EXPECT_EQ(torn, 0);
  }
  EXPECT_EQ(torn, 1);
  EXPECT_EQ(alive, 0);
}

TEST(DispatchObject, LateBoundCallsPassArgumentsInOrderAndWriteReferences) {
  int alive = 0;
  auto object = CreateObject<Calculator>(&alive);
  // Arguments are written in call order but arrive last-first: "40" is rgvarg[0] and 2 is
  // rgvarg[1]. The callee converts the text itself, giving 42.
  EXPECT_EQ(CallMethod(*object, "Add", {2, "40"}), Variant(42));

  Variant a = "a";
  std::string b = "b";
  // The two references have different storage, a Variant and a std::string, so the swap also
  // writes back through typed storage.
  CallMethod(*object, "Swap", {Variant::ByRef(a), Variant::ByRef(b)});
  EXPECT_EQ(a, Variant("b"));
  EXPECT_EQ(b, "a");
}

TEST(DispatchObject, LateBoundFailuresCarryTheCalleesAnswer) {
  int alive = 0;
  auto object = CreateObject<Calculator>(&alive);
  try {
    // The name lookup fails, so the caller sees the code from GetIDsOfNames and not the exception
    // that Invoke would raise.
    CallMethod(*object, "Nope", {});
    FAIL();
  } catch (const CallError& e) {
    EXPECT_EQ(e.result(), E_NOTIMPL);
  }
  try {
    CallMethod(*object, "Fail", {});
    FAIL();
  } catch (const CallError& e) {
    EXPECT_EQ(e.result(), DISP_E_EXCEPTION);
    EXPECT_EQ(e.source(), "Calculator");
    EXPECT_STREQ(e.what(), "refused");
  }
}

}  // namespace
}  // namespace automation
