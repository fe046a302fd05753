/*
 * Drives TBaseObject as an automation host would: a name is resolved to a number, the number is
 * invoked, and the outcome is read from the HRESULT, the result, the error record, the caller's
 * own variables and the debug log. A small derived object supplies handlers that succeed, fail,
 * throw or change their arguments. Public handlers report failure inside a successful call, as
 * False with an error array in OutData, while private handlers report it as an automation
 * exception. Each test gets a new object and reads the log through its fixture, so no state passes
 * between tests. The parameterized suites at the end cover arguments nested too deeply and calls
 * from a thread that did not create the object.
 */
#include "driver/host/base_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>
#include <thread>

#include "driver/host/driver_error.h"
#include "driver/host/invoke_arguments.h"
#include "driver/host/variant_text.h"
#include "tests/automation/nested_variant.h"
#include "tests/host/host_fixture.h"
#include "tests/support/case_name.h"

namespace halcyra {
namespace {

using namespace automation;
using test::Call;
using test::IdOf;

// Public methods with every outcome a handler can have, and two private ones.
class TestObject : public TBaseObject {
 public:
  // The order of registration fixes the dispatch numbers: GetDeviceInfo is 0, Unsupported 1, and
  // the first private method, Init, comes fifth after it as 5. Tests use some of these numbers
  // literally, so a new method belongs at the end. Public and specific handlers take InData,
  // OutData, TimeOut and a description and return a code; private ones take the whole argument
  // array and return the value for the host.
  void Initialize() override {
    AddPublicMethod("GetDeviceInfo", &TestObject::GetDeviceInfo);
    // A code without a text of its own, so the description has to come from the result table.
    AddPublicMethod("Unsupported", [](Variant&, Variant&, int32_t, std::string&) { return 1003; });
    // Sets both an output and a text before failing. The output must be replaced by the error
    // array, and the text must win over the table's.
    AddSpecificMethod("OwnText", [](Variant&, Variant& out, int32_t, std::string& description) {
      out = "ignored on failure";
      description = "своя ошибка";
      return 3001;
    });
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // to return void.
    AddSpecificMethod("Raise",
                      [](Variant&, Variant&, int32_t, std::string&) -> int32_t { throw DriverError("сбой M"); });
    // ExtData belongs to the object and not to the call; what is put there becomes the third
    // element of the error array.
    AddSpecificMethod("WithExtData", [this](Variant&, Variant&, int32_t, std::string&) {
      ExtData() = "extra";
      return 1004;
    });
    AddPrivateMethod("Init", &TestObject::Init);
    AddPrivateMethod("PrivateRaise", [](SafeArray&) -> Variant { throw std::runtime_error("private failure"); });
  }

  int32_t GetDeviceInfo(Variant& in, Variant& out, int32_t timeOut, std::string&) {
    ++calls;
    // Saved before the handler overwrites its input below; otherwise the tests would see the
    // handler's change and not what the host sent.
    lastIn = in;
    lastTimeOut = timeOut;
    // Echoes the time-out, so the caller's OutData shows that the number arrived: 30 gives
    // ("info", 30).
    out = Variant::Array({"info", timeOut});
    in = "changed by the handler";
    return 0;
  }

  // Writes its second argument, returns the number of arguments.
  Variant Init(SafeArray& params) {
    ++calls;
    // Position 1 exists only when at least two arguments came, so calls with none or one leave the
    // array as it is.
    if (params.Count(1) > 1) params[1] = "Нет ошибок";
    return static_cast<int32_t>(params.Count(1));
  }

  using TBaseObject::AddPublicMethod;
  using TBaseObject::DebugLog;

  // Counted by GetDeviceInfo and Init alone. Zero after a call to either proves that it was
  // refused before its handler ran.
  int calls = 0;
  Variant lastIn;
  int32_t lastTimeOut = 0;
};

class BaseObjectTest : public test::DataFolderTest {
 protected:
  // Made anew for each test, so handlers, extension names and counters that one test adds are gone
  // in the next.
  ComPtr<TestObject> object = CreateObject<TestObject>();
};

// Numbers are positions in the method table, whatever the letter case of the name asked for.
TEST_F(BaseObjectTest, NamesResolveCaseInsensitivelyToTableIndexes) {
  EXPECT_EQ(IdOf(*object, "GetDeviceInfo"), 0);
  EXPECT_EQ(IdOf(*object, "getdeviceinfo"), 0);
  EXPECT_EQ(IdOf(*object, "INIT"), 5);

  const char* names[] = {"Unsupported", "GetDeviceInfo"};
  // The filler -7 is neither a valid number nor DISPID_UNKNOWN, so a slot that was not written can
  // be told from one that was.
  DISPID ids[2] = {-7, -7};
  EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 2, 0, ids), S_OK);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], -7);  // only the first name is looked up

  // An unknown name answers E_NOTIMPL, not automation's usual DISP_E_UNKNOWNNAME, but the slot is
  // still set to DISPID_UNKNOWN. Callers that look at either one learn of the failure.
  const char* unknown[] = {"NoSuchMethod"};
  EXPECT_EQ(object->GetIDsOfNames(IID_NULL, unknown, 1, 0, ids), E_NOTIMPL);
  EXPECT_EQ(ids[0], DISPID_UNKNOWN);
  EXPECT_EQ(object->GetIDsOfNames(IID_NULL, nullptr, 1, 0, ids), E_INVALIDARG);
  EXPECT_EQ(object->GetIDsOfNames(IID_NULL, unknown, 0, 0, ids), E_INVALIDARG);
}

// A host may already hold the number, so rebinding must neither move nor duplicate the entry. The
// first spelling of the name stays; only the handler changes, which the False from the new
// handler's 1003 shows.
TEST_F(BaseObjectTest, RegisteringANameAgainRebindsItInPlace) {
  const size_t count = object->Methods().size();
  object->AddPublicMethod("getDEVICEinfo", [](Variant&, Variant&, int32_t, std::string&) { return 1003; });
  EXPECT_EQ(object->Methods().size(), count);
  EXPECT_EQ(IdOf(*object, "GetDeviceInfo"), 0);
  EXPECT_EQ(object->Methods()[0].Name, "GetDeviceInfo");
  EXPECT_FALSE(Call(*object, "GetDeviceInfo", {Variant(), Variant(), 0}).result.ToBool());
}

TEST_F(BaseObjectTest, LongNamesAreCutTo255Characters) {
  object->AddPublicMethod(std::string(300, 'x'), [](Variant&, Variant&, int32_t, std::string&) { return 0; });
  EXPECT_EQ(object->Methods().back().Name, std::string(255, 'x'));
}

TEST_F(BaseObjectTest, NoTypeInformation) {
  // Starts at 7 so that the zero checked below must have been written by the call.
  uint32_t count = 7;
  EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  ITypeInfo* info = nullptr;
  EXPECT_EQ(object->GetTypeInfo(0, 0, &info), E_NOTIMPL);
}

TEST_F(BaseObjectTest, PublicCallSucceedsAndWritesOutData) {
  // Holds an old value, to show that the handler's output replaces it and is not merged with it.
  Variant out = "stale";
  const auto outcome = Call(*object, "GetDeviceInfo", {Variant::Array({"q"}), Variant::ByRef(out), 30});
  EXPECT_EQ(outcome.hr, S_OK);
  EXPECT_EQ(outcome.result, Variant(true));
  EXPECT_EQ(out, Variant::Array({"info", 30}));
  EXPECT_EQ(object->lastIn, Variant::Array({"q"}));
  EXPECT_EQ(object->lastTimeOut, 30);
}

// A long list (10 000 providers' codes) is handed to the caller as the handler made it: a copy
// would cost as much as the handler's own work.
TEST_F(BaseObjectTest, OutDataReachesTheCallerWithoutACopy) {
  const char* made = nullptr;
  object->AddPublicMethod("Long", [&made](Variant&, Variant& out, int32_t, std::string&) {
    // The text is far too long for a string's internal buffer, so its characters live on the heap.
    // Moving the string keeps their address and copying changes it, which lets the comparison at
    // the end detect a copy anywhere on the way to the caller.
    out = Variant::Array({std::string(4096, 'x')});
    made = TextInPlace(out.AsArray()[0])->data();
    return 0;
  });
  Variant out;
  ASSERT_EQ(Call(*object, "Long", {Variant(), Variant::ByRef(out), 0}).hr, S_OK);
  ASSERT_TRUE(out.IsArray());
  EXPECT_EQ(TextInPlace(out.AsArray()[0])->data(), made);
}

// The handler assigns to its input, yet a public call writes back OutData alone, even when InData
// came by reference.
TEST_F(BaseObjectTest, ChangesToInDataAreNotReturned) {
  Variant in = "host value";
  Variant out;
  EXPECT_EQ(Call(*object, "GetDeviceInfo", {Variant::ByRef(in), Variant::ByRef(out), 0}).hr, S_OK);
  EXPECT_EQ(in, Variant("host value"));
}

// What decides is the variant's type and not its value: 30.0 and a Currency of 300000 units, which
// is also exactly 30, are refused, while a boolean passes as an integer kind.
TEST_F(BaseObjectTest, TimeOutMustBeOfAnIntegerKind) {
  struct Case {
    Variant timeOut;
    HRESULT hr;
  };
  const Case cases[] = {
      {Variant(int16_t{15}), S_OK},    {Variant(15), S_OK},
      {Variant(uint8_t{15}), S_OK},    {Variant(int64_t{15}), S_OK},
      {Variant(uint32_t{15}), S_OK},   {Variant(true), S_OK},
      {Variant(30.0), E_INVALIDARG},   {Variant(30.0f), E_INVALIDARG},
      {Variant("30"), E_INVALIDARG},   {Variant(), E_INVALIDARG},
      {Variant::Null(), E_INVALIDARG}, {Variant(Currency{300000}), E_INVALIDARG},
  };
  for (const auto& c : cases) {
    // Reset for each case, so the count below tells whether this very call reached the handler.
    object->calls = 0;
    Variant out = "untouched";
    const auto outcome = Call(*object, "GetDeviceInfo", {Variant(), Variant::ByRef(out), c.timeOut});
    EXPECT_EQ(outcome.hr, c.hr) << c.timeOut;
    EXPECT_EQ(object->calls, c.hr == S_OK ? 1 : 0) << c.timeOut;
    // The refusal comes before any output: OutData keeps its old value and no result is set, not
    // even False.
    if (c.hr != S_OK) {
      EXPECT_EQ(out, Variant("untouched")) << c.timeOut;
      EXPECT_TRUE(outcome.result.IsEmpty());
    }
  }
  // A time-out passed by reference is judged by what it refers to.
  int16_t timeOut = 15;
  EXPECT_EQ(Call(*object, "GetDeviceInfo", {Variant(), Variant(), Variant::ByRef(timeOut)}).hr, S_OK);
  EXPECT_EQ(object->lastTimeOut, 15);
}

// TimeOut is the third argument, so two arguments are as incomplete as none.
TEST_F(BaseObjectTest, MissingTimeOutIsRefusedWithoutRunningTheHandler) {
  Variant out;
  EXPECT_EQ(Call(*object, "GetDeviceInfo", {Variant(), Variant::ByRef(out)}).hr, E_INVALIDARG);
  EXPECT_EQ(Call(*object, "GetDeviceInfo", {}).hr, E_INVALIDARG);
  EXPECT_EQ(object->calls, 0);
}

// To the host these calls succeed: the HRESULT is S_OK, the result is False, and OutData holds the
// code, the text and, if the handler set it, the extra data. The cases take the text from the
// table, the handler and an exception in turn; an exception is given code 1001.
TEST_F(BaseObjectTest, FailedPublicCallsPutTheErrorArrayIntoOutData) {
  struct Case {
    const char* method;
    Variant expected;
  };
  const Case cases[] = {
      {"Unsupported", Variant::Array({1003, "Команда не поддерживается устройством"})},
      {"OwnText", Variant::Array({3001, "своя ошибка"})},
      {"Raise", Variant::Array({1001, "сбой M"})},
      {"WithExtData", Variant::Array({1004, "Ошибка входных параметров команды", "extra"})},
  };
  for (const auto& c : cases) {
    Variant out;
    const auto outcome = Call(*object, c.method, {Variant(), Variant::ByRef(out), 0});
    EXPECT_EQ(outcome.hr, S_OK) << c.method;
    EXPECT_EQ(outcome.result, Variant(false)) << c.method;
    EXPECT_EQ(out, c.expected) << c.method;
  }
}

TEST_F(BaseObjectTest, ExtDataIsClearedBetweenCalls) {
  Variant out;
  // Leaves "extra" behind in the object. If it were not cleared, the next call's error array would
  // have three elements instead of two.
  Call(*object, "WithExtData", {Variant(), Variant(), 0});
  Call(*object, "Unsupported", {Variant(), Variant::ByRef(out), 0});
  EXPECT_EQ(out.AsArray().Count(1), 2u);
}

TEST_F(BaseObjectTest, OutDataPassedByValueIsLeftAlone) {
  // Built by hand and not through Call, so that the argument the object was given can be inspected
  // afterwards.
  std::vector<Variant> args{0, Variant("by value"), Variant()};  // last-first: OutData in the middle
  DISPPARAMS params{args.data(), nullptr, 3, 0};
  Variant result;
  EXPECT_EQ(object->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(args[1], Variant("by value"));
  EXPECT_EQ(result, Variant(false));
}

// OutData goes through outer and inner before it reaches out. The array must land in the last
// variable of the chain, not replace one of the references on the way.
TEST_F(BaseObjectTest, OutDataReachedThroughNestedReferences) {
  Variant out;
  Variant inner = Variant::ByRef(out);
  Variant outer = Variant::ByRef(inner);
  EXPECT_EQ(Call(*object, "Unsupported", {Variant(), Variant::ByRef(outer), 0}).hr, S_OK);
  EXPECT_EQ(out, Variant::Array({1003, "Команда не поддерживается устройством"}));
}

// A private call is not tied to the InData, OutData, TimeOut form: any number of arguments is
// accepted, and the handler's value becomes the result as it is.
TEST_F(BaseObjectTest, PrivateCallReturnsTheHandlersValueAndWritesTypedReferences) {
  std::string description;
  const auto outcome = Call(*object, "Init", {Variant(), Variant::ByRef(description)});
  EXPECT_EQ(outcome.hr, S_OK);
  EXPECT_EQ(outcome.result, Variant(2));
  EXPECT_EQ(description, "Нет ошибок");

  // a property get flagged together with the method bit is served too
  EXPECT_EQ(test::Invoke(*object, IdOf(*object, "Init"), {}, DISPATCH_METHOD | DISPATCH_PROPERTYGET).hr, S_OK);
}

// All numeric variables start with nonzero values, so one that was lost or reset during the
// conversion to a variant and back would show.
TEST_F(BaseObjectTest, WriteBackConvertsToEveryTypedReference) {
  // Init leaves "Нет ошибок" in position 1; every other position is written back as it came.
  int16_t i2 = 7;
  uint16_t ui2 = 8;
  int32_t i4 = 9;
  uint32_t ui4 = 10;
  float r4 = 1.5f;
  double r8 = 2.5;
  // Currency counts ten-thousandths, so 30000 units are 3.0; the check on units catches rounding
  // on the way through.
  Currency cy{30000};
  Date date{4};
  VariantBool boolean = VariantBool::True;
  uint8_t ui1 = 11;
  DispatchPtr dispatch(object.get());
  std::string text;
  const auto outcome =
      Call(*object, "Init",
           {Variant::ByRef(i2), Variant::ByRef(text), Variant::ByRef(ui2), Variant::ByRef(i4), Variant::ByRef(ui4),
            Variant::ByRef(r4), Variant::ByRef(r8), Variant::ByRef(cy), Variant::ByRef(date), Variant::ByRef(boolean),
            Variant::ByRef(ui1), Variant::ByRef(dispatch)});
  ASSERT_EQ(outcome.hr, S_OK) << outcome.error.bstrDescription;
  EXPECT_EQ(text, "Нет ошибок");
  EXPECT_EQ(i2, 7);
  EXPECT_EQ(ui2, 8);
  EXPECT_EQ(i4, 9);
  EXPECT_EQ(ui4, 10u);
  EXPECT_EQ(r4, 1.5f);
  EXPECT_EQ(r8, 2.5);
  EXPECT_EQ(cy.units, 30000);
  EXPECT_EQ(date.days, 4.0);
  EXPECT_EQ(boolean, VariantBool::True);
  EXPECT_EQ(ui1, 11);
  EXPECT_EQ(dispatch.get(), object.get());
}

TEST_F(BaseObjectTest, WriteBackIntoAnUnsupportedReferenceRaises) {
  object->SetDebugLogEnabled(true);
  int64_t i8 = 0;
  std::string ansi;
  SafeArray array;
  // In each case the reference stands in position 1, where Init leaves a string that none of these
  // three kinds can take from it.
  for (Variant reference : {Variant::ByRef(i8), Variant::ByRefAnsi(ansi), Variant::ByRef(array)}) {
    const auto outcome = Call(*object, "Init", {Variant(), reference});
    EXPECT_EQ(outcome.hr, DISP_E_EXCEPTION) << reference;
    // The number is 1001, the one given to exceptions, although the text is the one listed for
    // 1004.
    EXPECT_EQ(outcome.error.scode, 1001);
    EXPECT_EQ(outcome.error.bstrDescription, "Ошибка входных параметров команды");
    EXPECT_EQ(outcome.error.bstrSource, "halcyra::DriverError");
    EXPECT_EQ(outcome.result, Variant(2));  // the handler ran: its result is kept
  }
}

// Hosts pass typed array variables by reference; the sale's OutData must reach the host whatever
// kind its other arguments come as.
TEST_F(BaseObjectTest, WriteBackNeverLosesTheOutDataOfAHandlerThatRan) {
  // The handler turns InData into a string, which would not fit into this array reference. The
  // call succeeds because a public call does not try to write InData or TimeOut back.
  SafeArray inArray = SafeArray::Vector({"q"});
  int64_t wideIn = 5;
  int64_t wideTimeOut = 30;
  struct Case {
    const char* what;
    Variant in;
    Variant timeOut;
  };
  const Case cases[] = {
      {"InData a reference to an array", Variant::ByRef(inArray), 0},
      {"InData a reference to a 64-bit integer", Variant::ByRef(wideIn), 0},
      {"TimeOut a reference to a 64-bit integer", Variant::Array({"q"}), Variant::ByRef(wideTimeOut)},
  };
  for (const auto& c : cases) {
    object->calls = 0;
    Variant out;
    const auto outcome = Call(*object, "GetDeviceInfo", {c.in, Variant::ByRef(out), c.timeOut});
    EXPECT_EQ(outcome.hr, S_OK) << c.what << ": " << outcome.error.bstrDescription;
    EXPECT_EQ(outcome.result, Variant(true)) << c.what;
    EXPECT_EQ(object->calls, 1) << c.what;
    EXPECT_TRUE(out.IsArray()) << c.what;
  }
  // The host's own array is back as it was, not the handler's change.
  EXPECT_EQ(inArray, SafeArray::Vector({"q"}));
  EXPECT_EQ(wideIn, 5);
}

TEST_F(BaseObjectTest, OutDataIntoATypedArrayReference) {
  // Refers to an array directly and not to a variant holding one. Both the error array and a
  // normal output must replace its contents, whatever their length was before.
  SafeArray out = SafeArray::Vector({"stale"});
  EXPECT_EQ(Call(*object, "Unsupported", {Variant(), Variant::ByRef(out), 0}).result, Variant(false));
  EXPECT_EQ(out, SafeArray::Vector({1003, "Команда не поддерживается устройством"}));
  EXPECT_EQ(Call(*object, "GetDeviceInfo", {Variant(), Variant::ByRef(out), 7}).result, Variant(true));
  EXPECT_EQ(out, SafeArray::Vector({"info", 7}));
}

// A private handler's outputs are written to every argument that can take them; one that
// cannot is reported after the others were written, with the handler's result kept.
TEST_F(BaseObjectTest, OneArgumentThatCannotBeWrittenSparesTheOthers) {
  // A 64-bit reference cannot be written back, and it stands first on purpose: write-back must go
  // on to the description after it instead of stopping there.
  int64_t first = 0;
  std::string description;
  SafeArray array = SafeArray::Vector({1});
  const auto outcome =
      Call(*object, "Init", {Variant::ByRef(first), Variant::ByRef(description), Variant::ByRef(array)});
  EXPECT_EQ(outcome.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(outcome.error.bstrDescription, "Ошибка входных параметров команды");
  EXPECT_EQ(description, "Нет ошибок");
  EXPECT_EQ(outcome.result, Variant(3));
  EXPECT_EQ(array, SafeArray::Vector({1}));

  // Public call whose OutData cannot take the handler's array: the host learns it, and the
  // result is still there.
  std::string text;
  // The handler's output is an array and the host's variable a string. The sale may already have
  // happened, so the result True is delivered along with the exception.
  const auto lost = Call(*object, "GetDeviceInfo", {Variant(), Variant::ByRef(text), 0});
  EXPECT_EQ(lost.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(lost.result, Variant(true));
  // Init and GetDeviceInfo each ran once, although both calls ended in an exception.
  EXPECT_EQ(object->calls, 2);
}

// An ordinary C++ exception crosses into automation as DISP_E_EXCEPTION: its message becomes the
// description and its type name the source, with 1001 as the code.
TEST_F(BaseObjectTest, PrivateHandlerExceptionsReachTheHostAsAutomationExceptions) {
  object->SetDebugLogEnabled(true);
  const auto outcome = Call(*object, "PrivateRaise", {1});
  EXPECT_EQ(outcome.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(outcome.error.scode, 1001);
  EXPECT_EQ(outcome.error.bstrDescription, "private failure");
  EXPECT_EQ(outcome.error.bstrSource, "std::runtime_error");

  // The call's opening line is followed by two exception lines, the second naming the type. Here
  // they stand in place of the usual closing line.
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].ends_with("\t> PrivateRaise: \tParams: [(1)]"));
  EXPECT_TRUE(lines[1].ends_with("\tEXCEPTION: \tprivate failure"));
  EXPECT_TRUE(lines[2].ends_with("\tEXCEPTION: \tstd::runtime_error: private failure"));
}

// The trace of the call itself does not depend on the switch: two lines are written with it off,
// against three with it on in the test above.
TEST_F(BaseObjectTest, ExceptionLineOnlyWhileTheDebugLogIsEnabled) {
  EXPECT_EQ(Call(*object, "PrivateRaise", {}).hr, DISP_E_EXCEPTION);
  EXPECT_EQ(LogLines().size(), 2u);
}

TEST_F(BaseObjectTest, DispIDsNeverHandedOutTouchNothing) {
  // With an extension handler set, numbers from 65535 up are in use, so the list below can probe
  // the one just past the last number given out.
  object->SetOnExtMethod([](const std::string&, Variant&, Variant&, int32_t, std::string&) { return 0; });
  const DISPID known_ext = IdOf(*object, "Extra");
  // Covers each gap in the numbering: negative values, the first number after the table, the space
  // between the table and the extensions, the one after the last extension, and 99999, the last
  // that still answers as an unknown member.
  for (DISPID id : {-1, -100, static_cast<DISPID>(object->Methods().size()), 1000, known_ext + 1, 99999}) {
    Variant out = "untouched";
    const auto outcome = test::Invoke(*object, id, {Variant(), Variant::ByRef(out), 0});
    EXPECT_EQ(outcome.hr, DISP_E_MEMBERNOTFOUND) << id;
    EXPECT_EQ(out, Variant("untouched"));
  }
  // From 100000 on the answer changes to E_FAIL. A pure property read or write gets the same
  // answer even for the valid number 0.
  for (DISPID id : {100000, INT32_MAX}) EXPECT_EQ(test::Invoke(*object, id, {}).hr, E_FAIL) << id;
  EXPECT_EQ(test::Invoke(*object, 0, {}, DISPATCH_PROPERTYGET).hr, E_FAIL);
  EXPECT_EQ(test::Invoke(*object, 0, {}, DISPATCH_PROPERTYPUT).hr, E_FAIL);
  EXPECT_EQ(object->calls, 0);
  // None of the refusals above may leave a trace line.
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(BaseObjectTest, MalformedParameterBlocksAreRefused) {
  Variant result;
  EXPECT_EQ(object->Invoke(0, IID_NULL, 0, DISPATCH_METHOD, nullptr, &result, nullptr, nullptr), E_INVALIDARG);
  // Claims three arguments but points to none; the object has to notice this before it reads the
  // first of them.
  DISPPARAMS params{nullptr, nullptr, 3, 0};
  EXPECT_EQ(object->Invoke(0, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(object->calls, 0);
}

// The two variants refer to each other, so following references would never end. The cycle has to
// be found before the handler runs, and it is reported as an exception even though the method is
// public.
TEST_F(BaseObjectTest, ReferenceCycleInAnArgumentIsAnException) {
  Variant a;
  Variant b = Variant::ByRef(a);
  a = Variant::ByRef(b);
  const auto outcome = Call(*object, "GetDeviceInfo", {Variant::ByRef(a), Variant(), 0});
  EXPECT_EQ(outcome.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(object->calls, 0);
}

TEST_F(BaseObjectTest, ArrayWithoutElementStoreArrivesAsSuch) {
  // An array that has bounds but no storage behind them. The handler must be able to tell it from
  // an ordinary array, and the log writes it as EMPTY without reading elements.
  Variant bare(SafeArray::WithoutElementStore({{4, 0}}));
  const auto outcome = Call(*object, "GetDeviceInfo", {bare, Variant(), 0});
  EXPECT_EQ(outcome.hr, S_OK);
  EXPECT_FALSE(object->lastIn.AsArray().HasElementStore());
  EXPECT_TRUE(LogLines().front().ends_with("InData: EMPTY"));
}

// An unknown name gets a number at its first lookup, counted up from 65535, and keeps it from then
// on, but only while an extension handler is set.
TEST_F(BaseObjectTest, ExtensionNamesGetStableIdsFrom65535) {
  const char* names[] = {"Extra"};
  DISPID id = 0;
  EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id), E_NOTIMPL);  // no handler yet

  std::vector<std::string> seen;
  object->SetOnExtMethod([&](const std::string& name, Variant& in, Variant& out, int32_t, std::string&) {
    seen.push_back(name);
    out = in;
    // "Other" fails after its output was set, so the same handler shows both outcomes: the output
    // kept on 0 and replaced by the error array on 1002.
    return name == "Other" ? 1002 : 0;
  });
  EXPECT_EQ(IdOf(*object, "Extra"), 65535);
  EXPECT_EQ(IdOf(*object, "Other"), 65536);
  EXPECT_EQ(IdOf(*object, "EXTRA"), 65535);
  EXPECT_EQ(IdOf(*object, "GetDeviceInfo"), 0);  // the table still comes first

  Variant out;
  EXPECT_EQ(test::Invoke(*object, 65535, {"in", Variant::ByRef(out), 0}).result, Variant(true));
  EXPECT_EQ(out, Variant("in"));
  EXPECT_EQ(test::Invoke(*object, 65536, {"in", Variant::ByRef(out), 0}).result, Variant(false));
  EXPECT_EQ(out, Variant::Array({1002, "Команда не распознана устройством"}));
  // The handler is given the spelling of the first lookup, although "EXTRA" was looked up later
  // and shares the number.
  EXPECT_EQ(seen, (std::vector<std::string>{"Extra", "Other"}));

  // The number stays known, but without a handler there is nothing to run, so it is answered like
  // an unknown member.
  object->SetOnExtMethod(nullptr);
  EXPECT_EQ(test::Invoke(*object, 65535, {"in", Variant(), 0}).hr, DISP_E_MEMBERNOTFOUND);
}

TEST_F(BaseObjectTest, HandlersMayReenterTheObject) {
  object->SetOnExtMethod([this](const std::string& name, Variant&, Variant& out, int32_t, std::string&) {
    // A hundred new names make the object's list of extension names grow during the call. The name
    // passed to this handler is used again below, so it must not depend on storage that growth can
    // move.
    for (int i = 0; i < 100; ++i) IdOf(*object, ("New" + std::to_string(i)).c_str());
    // Replaces the handler while it is still running. The object must keep the running one alive
    // until it returns, and the replacement serves later calls only.
    object->SetOnExtMethod([](const std::string&, Variant&, Variant&, int32_t, std::string&) { return 0; });
    out = name;
    return 0;
  });
  Variant out;
  EXPECT_EQ(test::Invoke(*object, IdOf(*object, "First"), {Variant(), Variant::ByRef(out), 0}).result, Variant(true));
  EXPECT_EQ(out, Variant("First"));
  EXPECT_TRUE(LogLines().back().ends_with("\t< First: \tResult=True; OutData: 'First'"));
}

TEST_F(BaseObjectTest, FailedPublicCallWritesExactlyTwoTraceLines) {
  const auto fixed = std::chrono::sys_days{std::chrono::year{2024} / 3 / 5} + std::chrono::hours{14} +
                     std::chrono::minutes{7} + std::chrono::seconds{9} + std::chrono::milliseconds{42};
  // A fixed clock makes the whole line predictable, including the zero padding: 9 seconds and 42
  // milliseconds are written as 09.042.
  object->DebugLog().SetClock([fixed] { return fixed; });
  Variant out;
  Call(*object, "Unsupported", {Variant::Array({"a\r\nb", 2}), Variant::ByRef(out), 0});

  const std::string prefix = "2024.03.05 14:07:09.042 Inst.: " + object->InstanceID() + "\t";
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  // The line break inside the value is written as a backslash and an n, so one record stays one
  // line of the file and the count of two holds.
  EXPECT_EQ(lines[0], prefix + "> Unsupported: \tInData: [('a\\nb'; 2)]");
  EXPECT_EQ(lines[1],
            prefix + "< Unsupported: \tResult=False; OutData: [(1003; 'Команда не поддерживается устройством')]");
  // The file is named after the date of the same clock, so the fixed time decides this name too.
  EXPECT_EQ(LogFiles().front().filename(), "Debug_2024.03.05.log");
}

TEST_F(BaseObjectTest, TracesOfRefusedAndPrivateCalls) {
  // TimeOut is not given, so the handler does not run, yet the call is traced like any other, with
  // EMPTY for the result and for OutData.
  Call(*object, "GetDeviceInfo", {1, Variant()});
  std::string description;
  // Private calls log their whole argument list, and log it again after the call, so the closing
  // line shows what the handler wrote into the description.
  Call(*object, "Init", {Variant::Array({}), Variant::ByRef(description)});
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[0].ends_with("\t> GetDeviceInfo: \tInData: 1"));
  EXPECT_TRUE(lines[1].ends_with("\t< GetDeviceInfo: \tResult=EMPTY; OutData: EMPTY"));
  EXPECT_TRUE(lines[2].ends_with("\t> Init: \tParams: [([()]; '')]"));
  EXPECT_TRUE(lines[3].ends_with("\t< Init: \tResult=2; Params: [([()]; 'Нет ошибок')]"));
}

// The registry form has braces and upper-case digits. Log lines carry this text, so two objects
// writing to the same log can be told apart.
TEST_F(BaseObjectTest, InstanceIdIsARegistryGuidPerObject) {
  const std::regex guid(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})");
  EXPECT_TRUE(std::regex_match(object->InstanceID(), guid));
  EXPECT_NE(CreateObject<TestObject>()->InstanceID(), object->InstanceID());
}

// Only the change from off to on starts the log. Enabling it a second time must not write the
// header again, and neither must switching it off.
TEST_F(BaseObjectTest, EnablingTheDebugLogWritesTheHeaderOnce) {
  struct HeaderObject : TBaseObject {
    void BeginDebugLog() override { ++headers; }
    int headers = 0;
  };
  auto header = CreateObject<HeaderObject>();
  EXPECT_FALSE(header->DebugLogEnabled());
  header->SetDebugLogEnabled(true);
  header->SetDebugLogEnabled(true);
  header->SetDebugLogEnabled(false);
  EXPECT_EQ(header->headers, 1);
}

TEST_F(BaseObjectTest, ResultDescriptionsComeFromTheTable) {
  EXPECT_EQ(object->GetDriverResultDescription(0), "Нет ошибок");
  // A code the table does not list gets a general text and not an empty one.
  EXPECT_EQ(object->GetDriverResultDescription(5000), "Неизвестная ошибка");
}

// The value is found by a name in another letter case and converted from text to a boolean. The
// size check shows that setting it changed the entry and did not add a second one.
TEST_F(BaseObjectTest, SettingsStoreThroughTheObject) {
  object->AddSetting("DebugLogEnabled", dtBoolean, false, false, "Отладочный лог", "");
  object->SetSettingValue("debuglogenabled", "True");
  EXPECT_TRUE(object->GetSettingValueBool("DebugLogEnabled"));
  EXPECT_EQ(object->Settings().size(), 1u);
}

// The debug log only watches: a log that cannot be written or a value it cannot render never
// changes what the host gets.
TEST_F(BaseObjectTest, UnwritableDebugLogFolderLeavesHostCallsAlone) {
  // The common data folder is a file, so no folder can be made below it.
  std::filesystem::create_directories(temp_.path());
  std::ofstream(data_root_) << "not a folder";
  object->SetDebugLogEnabled(true);
  Variant out;
  const auto outcome = Call(*object, "GetDeviceInfo", {Variant(), Variant::ByRef(out), 0});
  EXPECT_EQ(outcome.hr, S_OK);
  EXPECT_EQ(outcome.result, Variant(true));
  EXPECT_EQ(object->calls, 1);
  EXPECT_EQ(out, Variant::Array({"info", 0}));

  std::string description;
  EXPECT_EQ(Call(*object, "Init", {Variant(), Variant::ByRef(description)}).hr, S_OK);
  EXPECT_EQ(description, "Нет ошибок");
  // The exception path writes log lines of its own, so it is tried with the unwritable folder as
  // well.
  const auto raised = Call(*object, "PrivateRaise", {});
  EXPECT_EQ(raised.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(raised.error.bstrDescription, "private failure");
}

TEST_F(BaseObjectTest, ValuesTheLogCannotRenderLeaveHostCallsAlone) {
  Variant object_value = Variant(DispatchPtr(object.get()));
  // Holds a date beyond the calendar, a date that is not a number and a reference to the object
  // itself. Each must be rendered as some readable mark; an error while rendering must not reach
  // the host.
  const Variant inData =
      Variant::Array({Variant(Date{1e10}), Variant(Date{std::nan("")}), Variant::ByRef(object_value)});
  Variant out;
  const auto outcome = Call(*object, "GetDeviceInfo", {inData, Variant::ByRef(out), 0});
  EXPECT_EQ(outcome.hr, S_OK) << outcome.error.bstrDescription;
  EXPECT_EQ(outcome.result, Variant(true));
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("InData: [(<invalid date 10000000000>; <invalid date NAN>; $"), std::string::npos)
      << lines[0];
}

// Host values nested deeper than 64 arrays are refused before anything copies, renders or
// masks them: copying one 100 000 deep used to overflow the stack.
struct NestingCase {
  const char* name;
  // Builds the value when the test runs. Cases that pass a reference keep what it points to in
  // storage, which belongs to the fixture and so outlives the call.
  Variant (*make)(Variant& storage);
  bool refused;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const NestingCase& c, std::ostream* os) { *os << c.name; }

class ArgumentNestingTest : public BaseObjectTest, public ::testing::WithParamInterface<NestingCase> {
 protected:
  // Lets go of the case's value, which may be very deep or refer to itself, while the rest of the
  // fixture still exists.
  void TearDown() override { storage = Variant(); }
  // Moved into place: a braced list would copy, which is what a deep value must escape.
  template <class... Values>
  static std::vector<Variant> Arguments(Values&&... values) {
    std::vector<Variant> args;
    (args.emplace_back(std::forward<Values>(values)), ...);
    return args;
  }
  Variant storage;  // what a case's references point into
};

// A refused argument is reported in the way of a public method: the call succeeds, the result is
// False and OutData holds 1004 with a text.
TEST_P(ArgumentNestingTest, PublicCallAnswers1004WithoutRunningTheHandler) {
  Variant out;
  const auto outcome = Call(*object, "GetDeviceInfo", Arguments(GetParam().make(storage), Variant::ByRef(out), 0));
  EXPECT_EQ(outcome.hr, S_OK);
  if (!GetParam().refused) {
    EXPECT_EQ(outcome.result, Variant(true));
    EXPECT_EQ(object->calls, 1);
    return;
  }
  EXPECT_EQ(outcome.result, Variant(false));
  EXPECT_EQ(out, Variant::Array({int32_t{1004}, RefusedArgumentsText()}));
  EXPECT_EQ(object->calls, 0);
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  // The log shows EMPTY in place of the refused value, so the trace did not walk through it
  // either.
  EXPECT_TRUE(lines[0].ends_with("\t> GetDeviceInfo: \tInData: EMPTY"));
  EXPECT_NE(lines[1].find("Result=False; OutData: [(1004; '"), std::string::npos);
}

// The value stands in the second position here, so the check has to cover each argument and not
// just the first. The exception carries 1004, unlike the 1001 given to exceptions from handlers.
TEST_P(ArgumentNestingTest, PrivateCallRaises1004WithoutRunningTheHandler) {
  const auto outcome = Call(*object, "Init", Arguments(Variant(), GetParam().make(storage)));
  if (!GetParam().refused) {
    EXPECT_EQ(outcome.hr, S_OK);
    EXPECT_EQ(object->calls, 1);
    return;
  }
  EXPECT_EQ(outcome.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(outcome.error.scode, 1004);
  EXPECT_EQ(outcome.error.bstrDescription, RefusedArgumentsText());
  EXPECT_EQ(object->calls, 0);
}

// The first two cases fix the limit from both sides: 64 levels pass and 65 are refused. The others
// make sure that a value behind a reference is measured as well and that measuring ends on a
// cycle.
INSTANTIATE_TEST_SUITE_P(
    Depths, ArgumentNestingTest,
    ::testing::Values(
        NestingCase{"SixtyFourLevels", [](Variant&) { return automation::test::NestedArrays(64); }, false},
        NestingCase{"SixtyFiveLevels", [](Variant&) { return automation::test::NestedArrays(65); }, true},
        NestingCase{"HundredThousandLevels", [](Variant&) { return automation::test::NestedArrays(100000); }, true},
        NestingCase{"ByReference",
                    [](Variant& storage) {
                      // Stored in the fixture because a reference to a local variable would dangle
                      // as soon as this function returned.
                      storage = automation::test::NestedArrays(100000);
                      return Variant::ByRef(storage);
                    },
                    true},
        NestingCase{"CycleThroughAnArray",
                    [](Variant& storage) {
                      automation::test::MakeArrayCycle(storage);
                      return Variant::ByRef(storage);
                    },
                    true}),
    halcyra::test::ByCaseName());

// The object belongs to the thread that created it: every entry point refuses another thread
// before it touches the object, and records the refusal.
struct EntryPointCase {
  // Must match the name the object writes in its log line, since the test searches for it there.
  const char* name;
  std::function<HRESULT(TestObject&)> call;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const EntryPointCase& c, std::ostream* os) { *os << c.name; }

class ForeignThreadTest : public BaseObjectTest, public ::testing::WithParamInterface<EntryPointCase> {};

TEST_P(ForeignThreadTest, CallsFromAnotherThreadAreRefused) {
  HRESULT hr = S_OK;
  // Joined at once, so the two threads never use the object at the same time and hr is complete
  // before it is read.
  std::thread([&] { hr = GetParam().call(*object); }).join();
  EXPECT_EQ(hr, RPC_E_WRONG_THREAD);
  EXPECT_EQ(object->calls, 0);
  const auto lines = LogLines();
  // Exactly one line: the refusal is recorded, but the call leaves no trace of the ordinary kind.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\tWRONG THREAD: \t" + std::string(GetParam().name)), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("вызов из чужого потока отклонён"), std::string::npos) << lines[0];
  // The creating thread is served as before.
  EXPECT_EQ(Call(*object, "GetDeviceInfo", {Variant(), Variant(), 0}).hr, S_OK);
  EXPECT_EQ(object->calls, 1);
}

// These are the four methods that IDispatch adds to IUnknown. Arguments valid on the creating
// thread are used, so the thread is the only reason for the refusal.
INSTANTIATE_TEST_SUITE_P(
    EntryPoints, ForeignThreadTest,
    ::testing::Values(EntryPointCase{"Invoke",
                                     [](TestObject& o) {
                                       Variant out;
                                       return test::Invoke(o, 0, {Variant(), Variant::ByRef(out), 0}).hr;
                                     }},
                      EntryPointCase{"GetIDsOfNames",
                                     [](TestObject& o) {
                                       const char* names[] = {"GetDeviceInfo"};
                                       DISPID id = 0;
                                       return o.GetIDsOfNames(IID_NULL, names, 1, 0, &id);
                                     }},
                      EntryPointCase{"GetTypeInfoCount",
                                     [](TestObject& o) {
                                       uint32_t count = 0;
                                       return o.GetTypeInfoCount(&count);
                                     }},
                      EntryPointCase{"GetTypeInfo",
                                     [](TestObject& o) {
                                       ITypeInfo* type_info = nullptr;
                                       return o.GetTypeInfo(0, 0, &type_info);
                                     }}),
    halcyra::test::ByCaseName());

}  // namespace
}  // namespace halcyra
