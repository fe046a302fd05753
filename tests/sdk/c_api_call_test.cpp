// Objects through the C interface: activation by ProgID and class identifier, calls by name
// with by-value and by-reference arguments, a host object exported through callbacks, and
// exceptions of a callee that never cross into C.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/automation/dispatch_object.h"
#include "platform/automation/errors.h"
#include "sdk/c/handles.h"
#include "tests/sdk/c_api_fixture.h"
#include "tests/support/case_name.h"

namespace sdk_test {
namespace {

class CApiCalls : public ProbeRegistry {
 protected:
  // Calls the probe with the arguments; the result, or the failure's text in angle brackets.
  std::string Call(const char* method, std::vector<am_variant*> args, am_hresult expected = AM_S_OK) {
    VariantHandle result = NewVariant();
    EXPECT_EQ(am_call(probe_.get(), method, args.data(), args.size(), result.get()), expected) << am_last_error();
    return expected == AM_S_OK ? Text(result.get()) : am_last_error();
  }

  ObjectHandle probe_ = CreateProbe();
};

TEST_F(CApiCalls, CreatesByProgIdAndByClassIdentifier) {
  am_object* byClsid = nullptr;
  ASSERT_EQ(am_create("{5d3c9a10-7b21-4e6f-9a3b-0c1d2e3f4a5b}", &byClsid), AM_S_OK) << am_last_error();
  am_object_release(byClsid);
  am_object* none = nullptr;
  EXPECT_EQ(am_create("No.Such.Class", &none), AM_REGDB_E_CLASSNOTREG);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(am_create("{5d3c9a10-7b21", &none), AM_CO_E_CLASSSTRING);
}

TEST_F(CApiCalls, ArgumentsArriveInCallOrderWithTheirKinds) {
  VariantHandle i8 = NewVariant();
  am_variant_set_int64(i8.get(), 7);
  EXPECT_EQ(Call("KindOf", {i8.get()}), std::to_string(AM_VT_I8));
  VariantHandle text = TextVariant("эхо");
  EXPECT_EQ(Call("Echo", {text.get()}), "эхо");
  VariantHandle matrix = NewVariant();
  const am_bound bounds[] = {{2, 1}, {3, 0}};
  am_variant_set_array(matrix.get(), 2, bounds);
  EXPECT_EQ(Call("Bounds", {matrix.get()}), "2:2@1,3@0,");
}

TEST_F(CApiCalls, TheCalleeWritesThroughAByReferenceArgument) {
  VariantHandle out = NewVariant();
  VariantHandle ref = NewVariant();
  ASSERT_EQ(am_variant_set_ref(ref.get(), out.get()), AM_S_OK);
  VariantHandle value = TextVariant("written");
  EXPECT_EQ(Call("IsByRef", {ref.get()}), "True");
  EXPECT_EQ(Call("IsByRef", {out.get()}), "False");
  Call("Fill", {ref.get(), value.get()});
  EXPECT_EQ(Text(out.get()), "written");
}

TEST_F(CApiCalls, ObjectsComeBackAsHandles) {
  VariantHandle kind = TextVariant("object");
  VariantHandle result = NewVariant();
  std::vector<am_variant*> args = {kind.get()};
  ASSERT_EQ(am_call(probe_.get(), "Make", args.data(), 1, result.get()), AM_S_OK);
  am_object* inner = nullptr;
  ASSERT_EQ(am_variant_get_object(result.get(), &inner), AM_S_OK);
  ObjectHandle owned(inner);
  VariantHandle echo = TextVariant("inner");
  std::vector<am_variant*> echoArgs = {echo.get()};
  VariantHandle answer = NewVariant();
  ASSERT_EQ(am_call(inner, "Echo", echoArgs.data(), 1, answer.get()), AM_S_OK);
  EXPECT_EQ(Text(answer.get()), "inner");
}

TEST_F(CApiCalls, FailuresOfTheCalleeCarryItsDescription) {
  VariantHandle text = TextVariant("probe refused");
  EXPECT_EQ(Call("Fail", {text.get()}, AM_DISP_E_EXCEPTION), "probe refused");
  EXPECT_NE(Call("NoSuchMethod", {}, AM_DISP_E_UNKNOWNNAME).find("NoSuchMethod"), std::string::npos);
}

// ---- a host object exported through callbacks

struct Manager {
  std::vector<std::string> calls;
  int released = 0;
  bool failProperty = false;
  bool failSilently = false;

  static int32_t Find(void* context, const char* name) {
    static_cast<Manager*>(context)->calls.push_back(std::string("find ") + name);
    const std::string n(name);
    if (n == "GetAppProperty") return 0;
    if (n == "DataEvent") return 1;
    return -1;
  }
  static am_hresult Invoke(void* context, int32_t method, am_variant* const* args, size_t count, am_variant* result) {
    auto* self = static_cast<Manager*>(context);
    std::string line = "invoke " + std::to_string(method) + ":";
    for (size_t i = 0; i < count; ++i) {
      line += " " + Text(args[i]) + ((am_variant_type(args[i]) & AM_VT_BYREF) ? "&" : "");
    }
    self->calls.push_back(line);
    if (self->failSilently) return AM_DISP_E_BADPARAMCOUNT;
    if (method == 0) {
      if (self->failProperty) {
        am_set_error("no such property here");
        return AM_E_FAIL;
      }
      VariantHandle value = TextVariant("ru");
      if (AM_FAILED(am_variant_store(args[2], value.get()))) return AM_E_FAIL;
    }
    return am_variant_set_bool(result, 1);
  }
  static void Release(void* context) { ++static_cast<Manager*>(context)->released; }
};

class CApiExport : public CApiCalls {
 protected:
  ObjectHandle Export() {
    const am_callbacks table{&Manager::Find, &Manager::Invoke, &Manager::Release};
    am_object* object = nullptr;
    EXPECT_EQ(am_object_export(&table, &manager_, &object), AM_S_OK) << am_last_error();
    return ObjectHandle(object);
  }
  VariantHandle ObjectVariant(am_object* object) {
    VariantHandle v = NewVariant();
    EXPECT_EQ(am_variant_set_object(v.get(), object), AM_S_OK);
    return v;
  }

  Manager manager_;
};

TEST_F(CApiExport, ByReferenceParametersOfTheCallbackReachTheCaller) {
  ObjectHandle exported = Export();
  VariantHandle object = ObjectVariant(exported.get());
  VariantHandle name = TextVariant("Language");
  EXPECT_EQ(Call("AskProperty", {object.get(), name.get()}), "ru");
  ASSERT_EQ(manager_.calls.size(), 2u);
  EXPECT_EQ(manager_.calls[0], "find GetAppProperty");
  EXPECT_EQ(manager_.calls[1], "invoke 0: probe Language &");
}

TEST_F(CApiExport, ArgumentsComeInCallOrder) {
  ObjectHandle exported = Export();
  VariantHandle object = ObjectVariant(exported.get());
  VariantHandle method = TextVariant("DataEvent");
  VariantHandle device = TextVariant("dev");
  VariantHandle event = TextVariant("Sale");
  VariantHandle amount = NewVariant();
  am_variant_set_int32(amount.get(), 100);
  EXPECT_EQ(Call("Notify", {object.get(), method.get(), device.get(), event.get(), amount.get()}), "True");
  EXPECT_EQ(manager_.calls.back(), "invoke 1: dev Sale 100");
}

TEST_F(CApiExport, AFailingCallbackReachesTheCallerWithItsText) {
  manager_.failProperty = true;
  ObjectHandle exported = Export();
  VariantHandle object = ObjectVariant(exported.get());
  VariantHandle name = TextVariant("Language");
  EXPECT_NE(Call("AskProperty", {object.get(), name.get()}, AM_DISP_E_EXCEPTION).find("no such property here"),
            std::string::npos);
  VariantHandle other = TextVariant("Unknown");
  Call("Notify", {object.get(), other.get()}, AM_DISP_E_EXCEPTION);
}

TEST_F(CApiExport, AFailureWithoutDescriptionReachesTheCallerAsItsCode) {
  manager_.failSilently = true;
  ObjectHandle exported = Export();
  EXPECT_EQ(am_call(exported.get(), "DataEvent", nullptr, 0, nullptr), AM_DISP_E_BADPARAMCOUNT);
}

TEST_F(CApiExport, ReleaseRunsOnceWhenTheLastReferenceGoes) {
  ObjectHandle exported = Export();
  VariantHandle held = ObjectVariant(exported.get());
  exported.reset();
  EXPECT_EQ(manager_.released, 0);
  held.reset();
  EXPECT_EQ(manager_.released, 1);
}

TEST(CApiExportTable, RefusesATableWithoutItsCallbacks) {
  const am_callbacks table{nullptr, nullptr, nullptr};
  am_object* object = nullptr;
  EXPECT_EQ(am_object_export(&table, nullptr, &object), AM_E_INVALIDARG);
  EXPECT_EQ(object, nullptr);
}

// ---- exceptions of a callee stop at the C boundary

class Thrower : public automation::DispatchObject {
 public:
  explicit Thrower(std::function<void()> raise) : raise_(std::move(raise)) {}
  automation::HRESULT GetTypeInfoCount(uint32_t*) override { return automation::E_NOTIMPL; }
  automation::HRESULT GetTypeInfo(uint32_t, automation::LCID, automation::ITypeInfo**) override {
    return automation::E_NOTIMPL;
  }
  automation::HRESULT GetIDsOfNames(const automation::Guid&, const char* const*, uint32_t, automation::LCID,
                                    automation::DISPID* ids) override {
    ids[0] = 1;
    return automation::S_OK;
  }
  automation::HRESULT Invoke(automation::DISPID, const automation::Guid&, automation::LCID, uint16_t,
                             automation::DISPPARAMS*, automation::Variant*, automation::EXCEPINFO*,
                             uint32_t*) override {
    raise_();
    return automation::S_OK;
  }

 private:
  std::function<void()> raise_;
};

struct ThrowCase {
  const char* name;
  std::function<void()> raise;
  am_hresult expected;
};
void PrintTo(const ThrowCase& c, std::ostream* out) { *out << c.name; }

class CApiThrowingCallee : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(CApiThrowingCallee, BecomesAFailureCode) {
  am_object object{automation::CreateObject<Thrower>(GetParam().raise)};
  VariantHandle result = NewVariant();
  EXPECT_EQ(am_call(&object, "Anything", nullptr, 0, result.get()), GetParam().expected);
  EXPECT_STRNE(am_last_error(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Exceptions, CApiThrowingCallee,
    ::testing::Values(ThrowCase{"NotAStandardException", [] { throw 42; }, AM_E_UNEXPECTED},
                      ThrowCase{"OutOfMemory", [] { throw std::bad_alloc(); }, AM_E_OUTOFMEMORY},
                      ThrowCase{"RuntimeError", [] { throw std::runtime_error("broken"); }, AM_E_FAIL},
                      ThrowCase{"ConversionError", [] { throw automation::ConversionError("no number"); },
                                AM_DISP_E_TYPEMISMATCH}),
    halcyra::test::ByCaseName());

}  // namespace
}  // namespace sdk_test
