// What a debug line and a trivial host call ask of the heap, counted rather than timed
// (tests/support/alloc_meter.h counts operator new): both are paid on every host call, the
// line twice.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "driver/host/base_object.h"
#include "driver/host/debug_log.h"
#include "driver/host/value_text.h"
#include "tests/host/host_fixture.h"
#include "tests/support/alloc_meter.h"

namespace halcyra {
namespace {

using namespace automation;
using test::AllocMeter;

constexpr size_t kTrivialCallBlocks = 16;

// Answers "not supported", as most of a terminal's optional methods do.
class TrivialObject : public TBaseObject {
 public:
  void Initialize() override {
    AddPublicMethod("GetNeedIdentifyClient", [](Variant&, Variant&, int32_t, std::string&) { return 1003; });
  }
};

size_t BlocksOf(const std::function<void()>& call) {
  AllocMeter::Start();
  call();
  AllocMeter::Stop();
  return AllocMeter::blocks;
}

class HostCallBudgetTest : public test::DataFolderTest {
 protected:
  // The first line prepares the folder and begins the day's file; the counts are of the lines after.
  void SetUp() override { log.WriteLine("{ID}", "first", "", false); }

  TDebugLog log;
};

// A line as short as most calls write: its text, stamp and the day's file name lie on the stack,
// and the folder's check takes nothing.
TEST_F(HostCallBudgetTest, AShortDebugLineAllocatesNothing) {
  const size_t blocks = BlocksOf([&] {
    log.WriteLine("{8F0C2A71-55B4-4E0E-9C61-3D0B1A7E2F10}", "> AuthorizeService", "InData: ['1203'; 150; 150; 152.5]",
                  false);
  });
  EXPECT_EQ(blocks, 0u);
}

// The call's own copy of its arguments, the error list it answers with, and the two traces;
// before, the handler and its name were copied and the arguments copied once more.
TEST_F(HostCallBudgetTest, ATrivialPublicCallStaysWithinItsBlocks) {
  const ComPtr<TrivialObject> object = CreateObject<TrivialObject>();
  const DISPID id = test::IdOf(*object, "GetNeedIdentifyClient");
  const Variant inData = Variant::Array({Variant("1203"), Variant("9161234567")});
  Variant out;
  std::vector<Variant> args = {Variant(int32_t{0}), Variant::ByRef(out), inData};  // last-first
  DISPPARAMS params{args.data(), nullptr, static_cast<uint32_t>(args.size()), 0};
  Variant result;
  EXCEPINFO error;
  const size_t blocks = BlocksOf(
      [&] { ASSERT_EQ(object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &error, nullptr), S_OK); });
  EXPECT_FALSE(result.ToBool());
  EXPECT_LE(blocks, kTrivialCallBlocks) << blocks;
}

// Answers a long list, as "GetServiceCodes" does for a large catalog.
class ListObject : public TBaseObject {
 public:
  explicit ListObject(Variant list) : list_(std::move(list)) {}
  void Initialize() override {
    AddPublicMethod("GetList", [this](Variant&, Variant& out, int32_t, std::string&) {
      out = list_;
      return 0;
    });
  }

 private:
  Variant list_;
};

size_t PeakOf(const std::function<void()>& call) {
  AllocMeter::Start();
  call();
  AllocMeter::Stop();
  return AllocMeter::peak;
}

// The trace of a long answer is made once, in the line that is written: its text was made beside
// the line and copied into it, the heap holding the list's text twice at once.
TEST_F(HostCallBudgetTest, ALongAnswerIsTracedInOneText) {
  std::vector<Variant> items(1000, Variant(std::string(200, 'x')));
  const Variant list = Variant::Array(std::move(items));
  const size_t listBytes = PeakOf([&] { const Variant copy = list; });
  const size_t traceBytes = VariantToLogText(list).size();
  const ComPtr<ListObject> object = CreateObject<ListObject>(list);
  const DISPID id = test::IdOf(*object, "GetList");
  Variant out;
  std::vector<Variant> args = {Variant(int32_t{0}), Variant::ByRef(out), Variant()};  // last-first
  DISPPARAMS params{args.data(), nullptr, static_cast<uint32_t>(args.size()), 0};
  Variant result;
  EXCEPINFO error;
  const size_t peak = PeakOf(
      [&] { ASSERT_EQ(object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &error, nullptr), S_OK); });
  EXPECT_EQ(out, list);
  EXPECT_LT(peak, listBytes + traceBytes * 3 / 2) << "list " << listBytes << ", trace " << traceBytes;
}

}  // namespace
}  // namespace halcyra
