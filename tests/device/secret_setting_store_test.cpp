// The text of a secret setting (the scrambled passphrase) through the settings exchange: the
// device keeps it in secret storage, hands the host back exactly what it set, and every copy
// of its own that it frees is wiped first.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/host/variant_text.h"
#include "tests/device/device_fixture.h"
#include "tests/device/freed_block_watch.h"
#include "tests/support/case_name.h"

namespace halcyra::test {
namespace {

using namespace automation;

// Long enough to be found by chance nowhere else.
constexpr std::string_view kScrambled = "3F9A0C77E2B14D58A6C03E91F7720BD45E8A1C63";

// A careful host: every text it holds wiped before it lets go of it.
void WipeHostTexts(Variant& value) {
  if (value.IsByRef()) return;
  WipeOwnText(value);
  if (value.IsArray()) {
    for (Variant& element : value.AsArray().Elements()) WipeHostTexts(element);
  }
}

// "SetSettings" InData giving the secret setting `value`.
Variant SecretInData(Variant value) {
  SafeArray table({ArrayBound{2, 0}, ArrayBound{1, 0}});
  table.At({0, 0}) = Variant(kSecretSettingID);
  table.At({1, 0}) = std::move(value);
  std::vector<Variant> items;
  items.push_back(Variant(std::move(table)));
  return Variant::Array(std::move(items));
}

// The value cell of the secret setting in "GetSettings" OutData.
const Variant& SecretCell(const Variant& out) {
  const SafeArray& table = out.AsArray()[0].AsArray();
  for (int32_t column = 0; column < static_cast<int32_t>(table.Count(2)); ++column) {
    if (table.At({0, column}) == Variant(kSecretSettingID)) return table.At({1, column});
  }
  throw std::runtime_error("no secret setting");
}

class SecretSettingStoreTest : public DeviceFixture {
 protected:
  void SetUp() override {
    if (!FreedBlockWatch::kAvailable) GTEST_SKIP() << "the freed-block watch needs glibc and no sanitizer";
    device = MakeDevice({.secretSetting = true});
  }

  void SetSecret(Variant value) {
    Variant in = SecretInData(std::move(value));
    Variant out;
    last = Call(*device, "SetSettings", {Variant::ByRef(in), Variant::ByRef(out), 0});
    WipeHostTexts(in);
    WipeHostTexts(out);
    ASSERT_EQ(last.result, Variant(true));
  }

  Variant GetSettings() {
    Variant out;
    last = Call(*device, "GetSettings", {Variant(), Variant::ByRef(out), 0});
    return out;
  }
};

// What the host or the device does with the secret while the freed blocks are watched.
enum class Step { SetSettings, SetSettingsLogged, GetSettings, ReadSecret, StoreAndRestore, Release };

struct WatchCase {
  const char* name;
  Step step;
  friend void PrintTo(const WatchCase& c, std::ostream* out) { *out << c.name; }
};

class SecretSettingStoreWatchTest : public SecretSettingStoreTest, public ::testing::WithParamInterface<WatchCase> {
 protected:
  // Everything but the step runs unwatched: the host's own copies are the host's business.
  void Run(Step step) {
    if (step != Step::SetSettings && step != Step::SetSettingsLogged) SetSecret(Variant(std::string(kScrambled)));
    if (step == Step::SetSettingsLogged) device->SetDebugLogEnabled(true);
    Variant value{std::string(kScrambled)};
    const FreedBlockWatch watch(kScrambled);
    switch (step) {
      case Step::SetSettings:
      case Step::SetSettingsLogged: SetSecret(std::move(value)); break;
      case Step::GetSettings: {
        Variant out = GetSettings();
        WipeHostTexts(out);
        break;
      }
      case Step::ReadSecret: EXPECT_EQ(device->GetSettingSecret(kSecretSettingID).view(), kScrambled); break;
      case Step::StoreAndRestore:
        device->StoreSettings();
        device->RestoreSettings();
        device->StoreSettings({kSecretSettingID});
        device->RestoreSettings();
        break;
      case Step::Release: device = nullptr; break;
    }
    EXPECT_EQ(watch.Sightings(), 0u);
  }
};

TEST_P(SecretSettingStoreWatchTest, NoBlockFreedHoldsTheSecret) { Run(GetParam().step); }

INSTANTIATE_TEST_SUITE_P(, SecretSettingStoreWatchTest,
                         ::testing::Values(WatchCase{"SetSettings", Step::SetSettings},
                                           WatchCase{"SetSettingsWithTheDebugLog", Step::SetSettingsLogged},
                                           WatchCase{"GetSettings", Step::GetSettings},
                                           WatchCase{"ReadTheSecret", Step::ReadSecret},
                                           WatchCase{"StoreAndRestore", Step::StoreAndRestore},
                                           WatchCase{"ReleaseTheDevice", Step::Release}),
                         halcyra::test::ByCaseName());

// The host stores what "GetSettings" answers and hands it back later: it must be what it set,
// kind included, whatever the device keeps it in.
struct RoundTripCase {
  const char* name;
  Variant value;
  const char* secretText;  // what the device reads
  friend void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }
};

class SecretSettingStoreRoundTripTest : public SecretSettingStoreTest,
                                        public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(SecretSettingStoreRoundTripTest, GetSettingsGivesBackWhatTheHostSet) {
  SetSecret(GetParam().value);
  EXPECT_EQ(SecretCell(GetSettings()), GetParam().value);
  EXPECT_EQ(device->GetSettingSecret(kSecretSettingID).view(), GetParam().secretText);
  device->StoreSettings();
  SetSecret(Variant("other"));
  device->RestoreSettings();
  EXPECT_EQ(SecretCell(GetSettings()), GetParam().value) << "after a restore";
}

INSTANTIATE_TEST_SUITE_P(, SecretSettingStoreRoundTripTest,
                         ::testing::Values(RoundTripCase{"Text", Variant(std::string(kScrambled)), kScrambled.data()},
                                           RoundTripCase{"AnsiString", Variant::AnsiString("C0FFEE"), "C0FFEE"},
                                           RoundTripCase{"EmptyText", Variant(""), ""},
                                           RoundTripCase{"Number", Variant(int32_t{1234}), "1234"},
                                           RoundTripCase{"Empty", Variant(), ""}),
                         halcyra::test::ByCaseName());

}  // namespace
}  // namespace halcyra::test
