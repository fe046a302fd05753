// The strict gateway's form checks: base fields, codes, session, date, accepted key, amounts.
#include <gtest/gtest.h>

#include "tools/gateway-emulator/request_check.h"

namespace halcyra::emulator {
namespace {

// The values stand in the order SD, AP, OP, matching the first three fields of GoodBase.
const PointCodes kCodes{"11", "22", "33"};
constexpr uint32_t kAcceptKeys = 900001;

// Builds a message that passes, so that each test can spoil one thing. The date is a leap day at
// the last second of the day, and the session has exactly ten digits.
MessageFields GoodBase() {
  return {{"SD", "11"},
          {"AP", "22"},
          {"OP", "33"},
          {"DATE", "29.02.2024 23:59:59"},
          {"SESSION", "0000012345"},
          {"ACCEPT_KEYS", "900001"}};
}

// An empty result means accepted. Fields after the base six are not judged by this check.
TEST(CheckBaseFieldsTest, AcceptsTheBaseFieldsInOrderFollowedByOthers) {
  MessageFields fields = GoodBase();
  EXPECT_FALSE(CheckBaseFields(fields, kCodes, kAcceptKeys));
  fields.push_back({"AMOUNT", "100"});
  EXPECT_FALSE(CheckBaseFields(fields, kCodes, kAcceptKeys));
}

// The sub-dealer, access point and operator have the codes 2, 3 and 4, and a malformed session has
// 5. A bad date, a different accepted key and a wrong field name share code 10, even when the
// misnamed field is SD.
TEST(CheckBaseFieldsTest, AnswersEachFaultWithItsGatewayCode) {
  struct Case {
    const char* why;
    size_t index;
    const char* name;
    const char* value;
    int code;
  } const cases[] = {
      {"wrong sub-dealer", 0, "SD", "12", 2},
      {"wrong access point", 1, "AP", "23", 3},
      {"wrong operator", 2, "OP", "", 4},
      {"date without seconds", 3, "DATE", "29.02.2024 23:59", 10},
      {"date in another order", 3, "DATE", "2024.02.29 23:59:59", 10},
      {"no such day", 3, "DATE", "29.02.2023 12:00:00", 10},
      {"hour 24", 3, "DATE", "01.01.2024 24:00:00", 10},
      {"session of nine digits", 4, "SESSION", "123456789", 5},
      {"session with a letter", 4, "SESSION", "12345678x0", 5},
      {"session of eleven digits", 4, "SESSION", "01234567890", 5},
      {"other accepted key", 5, "ACCEPT_KEYS", "900002", 10},
      {"base field renamed", 3, "DATA", "29.02.2024 23:59:59", 10},
      {"base field in lower case", 0, "sd", "11", 10},
  };
  for (const auto& c : cases) {
    MessageFields fields = GoodBase();
    // Name and value are both replaced, so the renamed rows keep a correct value and fail on the
    // name alone.
    fields[c.index] = {c.name, c.value};
    const auto rejection = CheckBaseFields(fields, kCodes, kAcceptKeys);
    ASSERT_TRUE(rejection) << c.why;
    EXPECT_EQ(rejection->code, c.code) << c.why;
    EXPECT_FALSE(rejection->reason.empty());
  }
}

TEST(CheckBaseFieldsTest, RefusesMissingOrSwappedBaseFields) {
  MessageFields swapped = GoodBase();
  // Names move together with their values, so only the order is wrong.
  std::swap(swapped[0], swapped[1]);
  EXPECT_EQ(CheckBaseFields(swapped, kCodes, kAcceptKeys)->code, 10);
  MessageFields missing = GoodBase();
  // This drops ACCEPT_KEYS, the last of the six.
  missing.pop_back();
  EXPECT_EQ(CheckBaseFields(missing, kCodes, kAcceptKeys)->code, 10);
  EXPECT_EQ(CheckBaseFields({}, kCodes, kAcceptKeys)->code, 10);
}

// The value is counted in ten-thousandths: 100.5 gives 1005000 and 0.0125 gives 125. At most four
// decimals are allowed, with no sign, no needless zero and no bare point. Fourteen integer digits
// still fit; 999999999999999 times 10000 would exceed the range of int64_t.
TEST(CanonicalAmountTest, TakesOnlyTheShortestDecimalForm) {
  struct Case {
    const char* text;
    std::optional<int64_t> value;
  } const cases[] = {
      {"100", 1000000},
      {"100.5", 1005000},
      {"0.0125", 125},
      {"0", 0},
      {"100.005", 1000050},
      {"100.50", {}},
      {"100.", {}},
      {".5", {}},
      {"0100", {}},
      {"1.00001", {}},
      {"-1", {}},
      {"+1", {}},
      {"1,5", {}},
      {"", {}},
      {"1e3", {}},
      {"100.0", {}},
      {"00", {}},
      {"99999999999999.9999", 999999999999999999},
      {"999999999999999", {}},
  };
  // Optionals are compared, so a refused text is distinct from an accepted zero.
  for (const auto& c : cases) EXPECT_EQ(CanonicalAmount(c.text), c.value) << c.text;
}

// Only the format is checked, not whether the time matches the clock.
TEST(GatewayDateTest, IsInTheMessageDateFormat) { EXPECT_TRUE(ValidDate(GatewayDate())); }

}  // namespace
}  // namespace halcyra::emulator
