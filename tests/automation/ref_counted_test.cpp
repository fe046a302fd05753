#include "platform/automation/ref_counted.h"

#include <gtest/gtest.h>

#include "platform/automation/dispatch.h"

namespace automation {
namespace {

// An adapter as the runtime's are: destroyed through Release only, counting what it was born with.
class Probe final : public RefCounted<Probe, IUnknown> {
 public:
  Probe(uint32_t initial, int* alive) : RefCounted(initial), alive_(alive) { ++*alive_; }

  HRESULT QueryInterface(const Guid&, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }

 private:
  friend RefCounted;
  ~Probe() override { --*alive_; }

  int* alive_;
};

struct StartCase {
  const char* name;
  uint32_t initial;  // the references the creator holds
};

class RefCountedStart : public testing::TestWithParam<StartCase> {};

TEST_P(RefCountedStart, LivesUntilTheLastReferenceGoes) {
  int alive = 0;
  Probe* probe = new Probe(GetParam().initial, &alive);
  EXPECT_EQ(probe->AddRef(), GetParam().initial + 1);
  for (uint32_t left = GetParam().initial; left > 0; --left) {
    EXPECT_EQ(probe->Release(), left);
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(probe->Release(), 0u);
  EXPECT_EQ(alive, 0);
}

INSTANTIATE_TEST_SUITE_P(Counts, RefCountedStart,
                         testing::Values(StartCase{"TakenByTheFirstQuery", 0}, StartCase{"HandedOutByItsCreator", 1}),
                         [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace automation
