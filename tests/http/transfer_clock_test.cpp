// The overall deadline and the minimum speed, judged on given moments rather than waited for.
#include <gtest/gtest.h>

#include <vector>

#include "driver/http/transfer_clock.h"
#include "tests/support/case_name.h"

namespace halcyra {
namespace {

using Verdict = TransferClock::Verdict;

struct Moment {
  int at_ms;
  uint64_t received;
};

struct ClockCase {
  const char* name;
  std::vector<Moment> moments;
  Verdict last;  // the verdict at the last moment; every one before it is Going
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

// Connect 1 s plus a budget of 2 s; 100 bytes a second over windows of 1 s.
TransportSettings SmallLimits() {
  TransportSettings settings;
  settings.connect_timeout = std::chrono::seconds(1);
  settings.transfer_budget = std::chrono::seconds(2);
  settings.min_speed = 100;
  settings.speed_window = std::chrono::seconds(1);
  return settings;
}

class TransferClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(TransferClockTest, JudgesTheMomentsItIsShown) {
  const auto start = TransferClock::Clock::time_point{};
  TransferClock clock(SmallLimits(), start);
  const std::vector<Moment>& moments = GetParam().moments;
  for (size_t i = 0; i < moments.size(); ++i) {
    Verdict verdict = clock.Check(start + std::chrono::milliseconds(moments[i].at_ms), moments[i].received);
    EXPECT_EQ(verdict, i + 1 == moments.size() ? GetParam().last : Verdict::Going) << "moment " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, TransferClockTest,
    ::testing::Values(
        // A server thinking before it answers is the receive time-out's business.
        ClockCase{"SilenceBeforeTheAnswerWithinTheDeadline", {{0, 0}, {2900, 0}}, Verdict::Going},
        ClockCase{"SilenceUpToTheDeadline", {{0, 0}, {2900, 0}, {3000, 0}}, Verdict::PastDeadline},
        ClockCase{"FastBytesStillEndAtTheDeadline",
                  {{0, 0}, {500, 1000}, {1500, 5000}, {2500, 9000}, {3000, 12000}},
                  Verdict::PastDeadline},
        ClockCase{"ADripIsTooSlowAfterOneWindow", {{0, 0}, {100, 1}, {600, 2}, {1100, 3}}, Verdict::TooSlow},
        ClockCase{"SteadyBytesKeepGoing", {{0, 0}, {100, 1}, {1100, 150}, {2100, 300}}, Verdict::Going},
        ClockCase{"EachWindowIsJudgedOnItsOwn", {{0, 0}, {100, 1}, {1100, 200}, {2100, 250}}, Verdict::TooSlow}),
    halcyra::test::ByCaseName());

TEST(TransferClockText, NamesTheLimitAndItsVariable) {
  TransportSettings settings = SmallLimits();
  TransferClock clock(settings, {});
  EXPECT_EQ(clock.FailureText(Verdict::PastDeadline),
            "Обмен с сервером не завершился за 3 с (предел задают переменные окружения "
            "HALCYRA_HTTP_CONNECT_TIMEOUT и HALCYRA_HTTP_TOTAL_TIMEOUT)");
  EXPECT_EQ(clock.FailureText(Verdict::TooSlow),
            "Ответ сервера приходит медленнее 100 байт/с (предел задаёт переменная окружения "
            "HALCYRA_HTTP_MIN_SPEED)");
  settings.budget_variable = kCatalogTotalTimeoutVariable;
  settings.transfer_budget = std::chrono::milliseconds(500);
  EXPECT_NE(TransferClock(settings, {}).FailureText(Verdict::PastDeadline).find("за 1.5 с"), std::string::npos);
  EXPECT_NE(TransferClock(settings, {}).FailureText(Verdict::PastDeadline).find(kCatalogTotalTimeoutVariable),
            std::string::npos);
}

}  // namespace
}  // namespace halcyra
