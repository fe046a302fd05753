/*
 * Drives a service terminal by method name, as a host does, and checks both directions: how the
 * one InData variant is unpacked into typed arguments, and how an operation's outputs are packed
 * into OutData. Run makes each call, the recording terminal notes which operation ran and with
 * what inputs, and the tests compare those notes with tables. ValidCalls supplies an accepted
 * InData per method and serves several tests, so a change to it reaches all of them. A call is
 * judged by one code: 0 for success, 1003 when the base has no such operation, 1004 when InData
 * can't be read.
 */
#include "driver/terminal/base_service_terminal.h"

#include <gtest/gtest.h>

#include "tests/device/test_equipment_manager.h"
#include "tests/host/host_fixture.h"
#include "tests/terminal/recording_terminal.h"

namespace halcyra::test {
namespace {

using namespace automation;

// Run passes this with each call. The tables expect it as the last recorded input of operations
// that take a time-out; the rows of CancelServiceAuthorization or GetServiceComission end with
// their own inputs instead.
constexpr int32_t kTimeOut = 30;

// gtest builds a new fixture for each test, so an answer set on the terminal in one test can't
// reach the next.
class TerminalTest : public DataFolderTest {
 protected:
  void SetUp() override {
    std::string description;
    // Init reports through the by-reference text. The fatal check on that text keeps the test body
    // from running against a terminal that did not start.
    Call(*terminal, "Init", {Variant(DispatchPtr(manager)), Variant::ByRef(description)});
    ASSERT_EQ(description, "Нет ошибок");
  }

  // Calls like a host; returns the result code the call stands for (0 on success, else the
  // first element of the error array) and leaves OutData in `out`.
  int32_t Run(const char* method, const Variant& inData) {
    // Forgets the previous call, so that an empty operation afterwards means this call did not
    // reach one. The 1004 rows of InDataTest depend on it.
    terminal->operation.clear();
    terminal->args.clear();
    // A value that no table expects, so an OutData left untouched can't pass for a result. Even
    // SetIdentifyClient, which has no output, must replace it with an empty variant.
    out = "stale";
    // The HRESULT stays S_OK for refused calls too; failure shows in the boolean result and in
    // OutData.
    const CallOutcome outcome = Call(*terminal, method, {inData, Variant::ByRef(out), kTimeOut});
    EXPECT_EQ(outcome.hr, S_OK) << method;
    if (outcome.result.ToBool()) return 0;
    // An error array {1003, text} gives 1003. A failed call that left no array gives -1, which
    // matches none of the expected codes.
    return out.IsArray() ? out.AsArray()[0].ToInt32() : -1;
  }

  // Members are destroyed in reverse order, so the fixture lets go of the terminal before the
  // manager it was given in Init.
  ComPtr<TestEquipmentManager> manager = CreateObject<TestEquipmentManager>();
  ComPtr<RecordingTerminal> terminal = CreateObject<RecordingTerminal>();
  Variant out;
};

// Units are ten-thousandths: Cy(25000) is 2.5.
Variant Cy(int64_t units) { return Variant(Currency{units}); }

// Each bounds pair is element count, then lower bound, so this is two by one, counted from 0, with
// the name at {0, 0} and its value at {1, 0}. AuthorizeService takes this shape as its fifth
// element and refuses a plain text there.
Variant Params2D() {
  SafeArray params({{2, 0}, {1, 0}});
  params.At({0, 0}) = "ACCOUNT";
  params.At({1, 0}) = "12345";
  return Variant(std::move(params));
}

// Texts(9) gives f0 to f8, the nine texts that stand before the number in the InData of
// SetIdentifyClient.
Variant Texts(int count) {
  std::vector<Variant> items;
  for (int i = 0; i < count; ++i) items.emplace_back("f" + std::to_string(i));
  return Variant::Array(std::move(items));
}

// Builds a new array from the old elements plus one, e.g. nine texts and a number make the ten
// elements SetIdentifyClient needs.
Variant Append(Variant array, Variant item) {
  std::vector<Variant> items(array.AsArray().Elements().begin(), array.AsArray().Elements().end());
  items.push_back(std::move(item));
  return Variant::Array(std::move(items));
}

// Ties the dispatch ids to the positions in the method table: the service methods hold 10 to 20 in
// this order, behind ten others. Inserting a method before them would shift the ids a host may
// have kept.
TEST_F(TerminalTest, ElevenMethodsFollowTheDeviceMethods) {
  const char* names[] = {"GetServiceCodes",
                         "GetServiceGroups",
                         "GetServiceParams",
                         "AuthorizeService",
                         "GetAuthorizationStatus",
                         "Settlement",
                         "CancelServiceAuthorization",
                         "GetAgentInfo",
                         "GetServiceComission",
                         "GetNeedIdentifyClient",
                         "SetIdentifyClient"};
  // Fatal, because the loop below indexes the table up to 10 + 10 = 20.
  ASSERT_EQ(terminal->Methods().size(), 21u);
  for (size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(IdOf(*terminal, names[i]), static_cast<DISPID>(10 + i)) << names[i];
    EXPECT_TRUE(terminal->Methods()[10 + i].IsPublic);
    EXPECT_TRUE(terminal->Methods()[10 + i].IsSpecific);
  }
  Run("GetDeviceInfo", Variant());
  EXPECT_EQ(out.AsArray()[0], Variant("ServiceTerminal"));
}

// A valid InData for every method.
struct MethodInData {
  const char* method;
  Variant inData;
};

// OutputsArePackedPerMethod walks this list and its own table with one index, so both need the
// same order. CancelServiceAuthorization gets by with an empty array because its elements have
// defaults.
std::vector<MethodInData> ValidCalls() {
  return {
      {"GetServiceCodes", Variant()},
      {"GetServiceGroups", Variant()},
      {"GetServiceParams", Variant::Array({"svc"})},
      {"AuthorizeService", Variant::Array({"svc", 1, 2.5, 3.25, Params2D()})},
      {"GetAuthorizationStatus", Variant::Array({"svc", "session", "ref"})},
      {"Settlement", Variant()},
      {"CancelServiceAuthorization", Variant::Array({})},
      {"GetAgentInfo", Variant()},
      {"GetServiceComission", Variant::Array({"svc", 10})},
      {"GetNeedIdentifyClient", Variant::Array({"a", "b"})},
      {"SetIdentifyClient", Append(Texts(9), 1.5)},
  };
}

// The InData is valid in each call, so 1003 can only come from the operation itself; unreadable
// arguments would have given 1004.
TEST_F(TerminalTest, EveryOperationIsUnsupportedInTheBase) {
  terminal->implemented = false;
  for (const auto& call : ValidCalls()) {
    EXPECT_EQ(Run(call.method, call.inData), 1003) << call.method;
    EXPECT_EQ(out, Variant::Array({int32_t{1003}, "Команда не поддерживается устройством"})) << call.method;
  }
}

// A lone output still comes back inside an array: the operation sets Codes to "codes" and the host
// gets {"codes"}. Several outputs are packed in parameter order, such as the status number before
// its text. Money leaves as currency, so TMoney{25000} arrives as Cy(25000).
TEST_F(TerminalTest, OutputsArePackedPerMethod) {
  struct Case {
    const char* method;
    Variant out;
  };
  const Case cases[] = {
      {"GetServiceCodes", Variant::Array({"codes"})},
      {"GetServiceGroups", Variant::Array({"groups"})},
      {"GetServiceParams", Variant::Array({"params"})},
      {"AuthorizeService", Variant::Array({"session", "", "", "receipt"})},  // not wrapped
      {"GetAuthorizationStatus", Variant::Array({int32_t{2}, "Платеж проверен"})},
      {"Settlement", Variant("settled")},  // not wrapped
      {"CancelServiceAuthorization", Variant::Array({"r1", "r2", "r3"})},
      {"GetAgentInfo", Variant::Array({"name", "id", "address", "phone", "www", "support phone", "support mail", "inn",
                                       "fio", "RUB", "more", Cy(12345)})},
      {"GetServiceComission", Variant::Array({Cy(10000), Cy(25000)})},
      {"GetNeedIdentifyClient", Variant::Array({true})},
      {"SetIdentifyClient", Variant()},  // OutData not set
  };
  const auto calls = ValidCalls();
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Stops the test if the two lists drift apart, before one method's output is compared with
    // another's.
    ASSERT_STREQ(calls[i].method, cases[i].method);
    EXPECT_EQ(Run(cases[i].method, calls[i].inData), 0) << cases[i].method;
    EXPECT_EQ(terminal->operation, cases[i].method);
    EXPECT_EQ(out, cases[i].out) << cases[i].method;
  }
}

TEST_F(TerminalTest, FailingOperationLeavesOutDataToTheDispatcher) {
  // The recorder fills Params even when it answers 17001, so the error array below also shows that
  // outputs of a failed operation are dropped. No answerText is set yet, so the expected text is
  // the one the driver has for that code; in the second half the operation's own text takes its
  // place.
  terminal->answer = 17001;
  EXPECT_EQ(Run("GetServiceParams", Variant::Array({"svc"})), 17001);
  EXPECT_EQ(out, Variant::Array({int32_t{17001}, "Услуга не найдена"}));
  terminal->answer = 1001;
  terminal->answerText = "шлюз недоступен";
  EXPECT_EQ(Run("AuthorizeService", Variant::Array({"svc", 1, 2, 3, Params2D()})), 1001);
  EXPECT_EQ(out, Variant::Array({int32_t{1001}, "шлюз недоступен"}));
}

// InData as the host may send it, and what the operation receives (or 1004).
struct InDataCase {
  const char* method;
  const char* what;
  Variant inData;
  int32_t code;
  std::vector<Variant> args;  // inputs of the operation when code is 0
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const InDataCase& c, std::ostream* os) { *os << c.method; }

class InDataTest : public TerminalTest, public ::testing::WithParamInterface<InDataCase> {};

// A row with code 0 checks the converted arguments. Any other row checks that reading stopped
// before the operation, since a right code alone would not show that it had been skipped.
TEST_P(InDataTest, ReadsItsForm) {
  const InDataCase& c = GetParam();
  EXPECT_EQ(Run(c.method, c.inData), c.code) << c.what;
  if (c.code == 0) {
    EXPECT_EQ(terminal->args, c.args) << c.what;
  } else {
    EXPECT_TRUE(terminal->operation.empty()) << c.what << ": the operation ran";
  }
}

// Passes as an outer array and is refused only when its element is read as text; the inner "svc"
// is not dug out.
Variant Nested() { return Variant::Array({Variant::Array({"svc"})}); }
// Holds a single element, so only the number of dimensions tells it from a valid {"svc"}.
// GetServiceParams refuses it, while GetAuthorizationStatus treats it like a value that is no
// array and falls back to its defaults.
Variant TwoDimensional() {
  SafeArray array({{1, 0}, {1, 0}});
  array.At({0, 0}) = "svc";
  return Variant(std::move(array));
}
// Claims three elements with no storage behind them, so the bounds alone look usable and the
// reader has to notice the gap before touching an element.
Variant WithoutStore() { return Variant(SafeArray::WithoutElementStore({{3, 0}})); }
// Two unset elements at indexes 1 and 2, which leaves position 0 outside the bounds.
Variant FromOne() { return Variant(SafeArray({{2, 1}})); }

// Elements at indexes first..first+n-1.
Variant Shifted(int32_t first, std::vector<Variant> items) {
  SafeArray array({{static_cast<uint32_t>(items.size()), first}});
  // Indexing follows the array's own bounds. Shifted(-1, {"x", "svc", "s"}) puts "x" at -1, "svc"
  // at 0 and "s" at 1, so a reader starting at 0 gets "svc", "s" and then nothing.
  for (size_t i = 0; i < items.size(); ++i) array[first + static_cast<int32_t>(i)] = items[i];
  return Variant(std::move(array));
}

Variant RefElement() {
  static Variant target = "svc";  // outlives the call
  return Variant::Array({Variant::ByRef(target)});
}

// Typed elements are strict: GetServiceParams refuses the number 5 as a code, whereas
// GetNeedIdentifyClient converts 1 to "1". Doubles become money by rounding to ten-thousandths, so
// 100.005 gives 1000050 units and 99.99999 gives 1000000. Currency input must keep its integer as
// it is, because a detour through double would lose the last digit of 9007199254740993. A sum such
// as 1e300 does not fit and gives 1004.
const InDataCase kInDataCases[] = {
    // Required elements, typed.
    {"GetServiceParams", "text", Variant::Array({"svc"}), 0, {"svc", kTimeOut}},
    {"GetServiceParams", "8-bit text", Variant::Array({Variant::AnsiString("svc")}), 0, {"svc", kTimeOut}},
    {"GetServiceParams", "reference element", RefElement(), 0, {"svc", kTimeOut}},
    {"GetServiceParams", "extra elements", Variant::Array({"svc", 1, 2}), 0, {"svc", kTimeOut}},
    {"GetServiceParams", "not an array", Variant("svc"), 1004, {}},
    {"GetServiceParams", "empty", Variant(), 1004, {}},
    {"GetServiceParams", "null", Variant::Null(), 1004, {}},
    {"GetServiceParams", "empty array", Variant::Array({}), 1004, {}},
    {"GetServiceParams", "number", Variant::Array({int32_t{5}}), 1004, {}},
    {"GetServiceParams", "null element", Variant::Array({Variant::Null()}), 1004, {}},
    {"GetServiceParams", "nested array", Nested(), 1004, {}},
    {"GetServiceParams", "two dimensions", TwoDimensional(), 1004, {}},
    {"GetServiceParams", "no element store", WithoutStore(), 1004, {}},
    {"GetServiceParams", "lower bound 1", FromOne(), 1004, {}},
    {"AuthorizeService",
     "doubles",
     Variant::Array({"svc", 1.5, 2.5, 3.5, Params2D()}),
     0,
     {"svc", 1.5, Cy(25000), Cy(35000), Params2D(), kTimeOut}},
    {"AuthorizeService",
     "doubles rounded to four decimals",
     Variant::Array({"svc", 1, 100.005, 99.99999, Params2D()}),
     0,
     {"svc", 1.0, Cy(1000050), Cy(1000000), Params2D(), kTimeOut}},
    {"AuthorizeService",
     "integers and currency",
     Variant::Array({"svc", 1, int16_t{2}, Currency{35000}, Params2D()}),
     0,
     {"svc", 1.0, Cy(20000), Cy(35000), Params2D(), kTimeOut}},
    // 2^53 + 1 ten-thousandths: a double between would end in ...992.
    {"AuthorizeService",
     "currency beyond a double's digits",
     Variant::Array({"svc", 1, Currency{9007199254740993}, Currency{9007199254740993}, Params2D()}),
     0,
     {"svc", 1.0, Cy(9007199254740993), Cy(9007199254740993), Params2D(), kTimeOut}},
    {"AuthorizeService", "sum too large", Variant::Array({"svc", 1, 1e300, 3, Params2D()}), 1004, {}},
    {"AuthorizeService", "amounts as text", Variant::Array({"svc", "1", "2", "3", Params2D()}), 1004, {}},
    {"AuthorizeService", "null amount", Variant::Array({"svc", 1, Variant::Null(), 3, Params2D()}), 1004, {}},
    {"AuthorizeService", "params a single value", Variant::Array({"svc", 1, 2, 3, "ACCOUNT=1"}), 1004, {}},
    {"AuthorizeService", "params missing", Variant::Array({"svc", 1, 2, 3}), 1004, {}},
    {"AuthorizeService", "code a number", Variant::Array({7, 1, 2, 3, Params2D()}), 1004, {}},
    {"AuthorizeService", "not an array", Variant(int32_t{1}), 1004, {}},
    // Optional elements with defaults.
    {"GetAuthorizationStatus", "texts", Variant::Array({"svc", "s", "r"}), 0, {"svc", "s", "r", kTimeOut}},
    {"GetAuthorizationStatus", "not an array", Variant(int32_t{5}), 0, {"", "", "", kTimeOut}},
    {"GetAuthorizationStatus",
     "empty and null elements",
     Variant::Array({Variant::Null(), Variant(), 7}),
     0,
     {"", "", "7", kTimeOut}},
    {"GetAuthorizationStatus", "two dimensions", TwoDimensional(), 0, {"", "", "", kTimeOut}},
    {"GetAuthorizationStatus", "nested array", Nested(), 1004, {}},
    // Presence is decided by the high bound: position 0 of an array from 1 is not absent, it is
    // unreadable, and taking it as absent would shift every later value one parameter on.
    {"GetAuthorizationStatus", "lower bound 1", Shifted(1, {"svc", "s", "r"}), 1004, {}},
    {"GetAuthorizationStatus", "lower bound -1", Shifted(-1, {"x", "svc", "s"}), 0, {"svc", "s", "", kTimeOut}},
    {"CancelServiceAuthorization", "lower bound 1", Shifted(1, {"a", "b", 3}), 1004, {}},
    {"CancelServiceAuthorization", "lower bound 5", Shifted(5, {"a"}), 1004, {}},
    {"CancelServiceAuthorization", "empty array", Variant::Array({}), 0, {"", "", 1, Cy(0), Cy(0)}},
    {"CancelServiceAuthorization",
     "all given",
     Variant::Array({"a", "b", 3, 12.34567, "1.5"}),
     0,
     {"a", "b", 3, Cy(123457), Cy(15000)}},
    {"CancelServiceAuthorization", "number not a number", Variant::Array({"a", "b", "x"}), 1004, {}},
    {"CancelServiceAuthorization", "amount too large", Variant::Array({"a", "b", 3, 1e300}), 1004, {}},
    {"GetServiceComission", "amount rounded", Variant::Array({"svc", 12.34567}), 0, {"svc", Cy(123457)}},
    {"GetServiceComission", "amount absent", Variant::Array({"svc"}), 0, {"svc", Cy(0)}},
    {"GetServiceComission",
     "currency kept exact",
     Variant::Array({"svc", Currency{9007199254740993}}),
     0,
     {"svc", Cy(9007199254740993)}},
    // Required elements, converted.
    {"GetServiceComission", "code missing", Variant::Array({}), 1004, {}},
    {"GetServiceComission", "not an array", Variant("svc"), 1004, {}},
    {"GetServiceComission", "null code", Variant::Array({Variant::Null()}), 1004, {}},
    {"GetNeedIdentifyClient", "numbers convert", Variant::Array({1, 2.5}), 0, {"1", "2.5"}},
    {"GetNeedIdentifyClient", "one element", Variant::Array({"a"}), 1004, {}},
    {"GetNeedIdentifyClient", "array element", Variant::Array({"a", Variant::Array({"b"})}), 1004, {}},
    {"SetIdentifyClient", "nine elements", Texts(9), 1004, {}},
    {"SetIdentifyClient", "number not a number", Append(Texts(9), "abc"), 1004, {}},
    {"SetIdentifyClient",
     "number as text",
     Append(Texts(9), "2.25"),
     0,
     {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", 2.25}},
};

// gtest wants unique names made of letters, digits and underscores. Other characters become
// underscores, so "lower bound -1" ends as lower_bound__1, still distinct from lower_bound_1. Two
// labels of one method that differ only in punctuation would collide.
INSTANTIATE_TEST_SUITE_P(Forms, InDataTest, ::testing::ValuesIn(kInDataCases),
                         [](const ::testing::TestParamInfo<InDataCase>& row) {
                           std::string name = std::string(row.param.method) + "_" + row.param.what;
                           for (char& ch : name) {
                             // isalnum is undefined for negative values, which a plain char can
                             // hold, hence the cast.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// Any shape the host can send ends in a result code, never in a crash.
TEST_F(TerminalTest, AnyInDataShapeGivesAResultCode) {
  // The by-reference shape below points at this variant, so it has to stay alive for as long as
  // the shapes are used.
  static Variant referenced = Variant::Array({"svc", 1, 2, 3, Params2D()});
  // Five nulls are long enough for AuthorizeService and ten nested arrays for SetIdentifyClient,
  // so those two are refused for what the elements are and not for a short array.
  const Variant shapes[] = {
      Variant(),
      Variant::Null(),
      Variant(int32_t{1}),
      Variant("svc"),
      Variant(true),
      Variant(DispatchPtr(manager)),
      Variant::Array({}),
      Nested(),
      TwoDimensional(),
      WithoutStore(),
      FromOne(),
      Variant::ByRef(referenced),
      Variant::Array({Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null()}),
      Variant::Array(
          {Nested(), Nested(), Nested(), Nested(), Nested(), Nested(), Nested(), Nested(), Nested(), Nested()}),
  };
  // All 11 by 14 calls go to the same terminal, so a refused call must also leave it able to take
  // the next one. Code 0 is allowed because methods without inputs, or with defaults, accept odd
  // shapes.
  for (const auto& call : ValidCalls()) {
    for (const auto& shape : shapes) {
      const int32_t code = Run(call.method, shape);
      EXPECT_TRUE(code == 0 || code == 1004) << call.method << " " << shape << " gave " << code;
    }
  }
}

}  // namespace
}  // namespace halcyra::test
