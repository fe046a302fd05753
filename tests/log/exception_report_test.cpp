// Reports of exceptions raised in the test executable's own code.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "driver/log/base_log.h"
#include "driver/log/exception_reports.h"
#include "tests/log/log_files.h"

namespace halcyra {

// Named like the one class the system never reports.
class EIdConnClosedGracefully : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace {

using test::LinesWith;

// Has no what() to take a message from, so its report has to fall back on the class name.
struct NotAnException {
  int code;
};

// Kept out of line so that the throw stays in a function of its own in this executable, whatever
// the optimizer does with the callers.
[[gnu::noinline]] void Raise(const std::string& message) { throw std::runtime_error(message); }

class ExceptionReportTest : public ::testing::Test {
 protected:
  // Stops the log, and tracking with it, while the clock and the data root still exist.
  ~ExceptionReportTest() override { StopLogSystem(); }
  void Start() {
    StartLogSystem();
    // Tracking begins with the start information, not with StartLogSystem, so a test that expects
    // reports needs both calls.
    WriteStartInfo();
    ASSERT_TRUE(ExceptionTrackingActive());
  }
  std::vector<std::string> Lines() const {
    return test::LogLines(test::HostFolderName(root_.LogsFolder() + "log_test"));
  }
  // The report's lines: its first line is the log line "EDS: ", the rest follow it.
  std::vector<std::string> Report(const std::string& message) const {
    // Finds a report by its message, which stands five lines below the "EDS: " line: program,
    // version, main thread and current thread come between. Returns everything from there to the
    // end of the log, later lines included, so callers check for a minimum size. Gives an empty
    // list when no report has that message.
    const auto lines = Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (LinesWith({lines[i]}, "EDS: ").empty()) continue;
      if (i + 5 < lines.size() && lines[i + 5] == message)
        return std::vector<std::string>(lines.begin() + static_cast<long>(i), lines.end());
    }
    return {};
  }

  test::DataRoot root_;
  test::TestClock clock_;
};

TEST_F(ExceptionReportTest, CaughtExceptionIsReportedWithItsLines) {
  Start();
  uint32_t thread = 0;
  std::thread([&] {
    thread = CurrentThreadId();
    try {
      Raise("Нет связи с сервером");
    } catch (const std::runtime_error&) {}
  }).join();
  const auto report = Report("Нет связи с сервером");
  ASSERT_GE(report.size(), 8u);
  EXPECT_TRUE(report[0].ends_with("  05.03.2026 07:08:09")) << report[0];
  EXPECT_EQ(report[1], "log_test");
  EXPECT_EQ(report[2], "9.1.0.7");
  EXPECT_EQ(report[3], "MainThredId=$" + HexText(CurrentThreadId(), 8));
  EXPECT_EQ(report[4], "CurrentThredId=$" + HexText(thread, 8));
  ASSERT_TRUE(report[6].starts_with("Address=")) << report[6];
  // Raised in this executable's code, and the trace starts there.
  const uintptr_t address = std::stoull(report[6].substr(8), nullptr, 16);
  Dl_info raised{}, raise{};
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(address), &raised), 0);
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(&Raise), &raise), 0);
  EXPECT_EQ(raised.dli_fbase, raise.dli_fbase);
  EXPECT_TRUE(report[7].starts_with("[" + report[6].substr(8) + "]")) << report[7];
}

TEST_F(ExceptionReportTest, ObjectsThatAreNoStandardExceptionAreNamedByClass) {
  Start();
  try {
    throw NotAnException{7};
  } catch (const NotAnException&) {}
  EXPECT_FALSE(Report("Exception of class halcyra::(anonymous namespace)::NotAnException").empty());
}

TEST_F(ExceptionReportTest, ClosedConnectionIsNotReported) {
  Start();
  try {
    throw EIdConnClosedGracefully("closed");
  } catch (const std::exception&) {}
  EXPECT_TRUE(Report("closed").empty());
  EXPECT_TRUE(LinesWith(Lines(), "EDS: ").empty());
}

TEST_F(ExceptionReportTest, NothingIsReportedBeforeTheStartInformationNorAfterStop) {
  StartLogSystem();
  try {
    Raise("before");
  } catch (const std::exception&) {}
  WriteStartInfo();
  StopLogSystem();
  try {
    Raise("after");
  } catch (const std::exception&) {}
  EXPECT_TRUE(LinesWith(Lines(), "EDS: ").empty());
}

// Tracking without a running log: the report's own LogMessage fails, is not reported in turn,
// and the exception still reaches its handler.
TEST(ExceptionReportWithoutLog, FailingReportDoesNotRecurse) {
  StartExceptionTracking();
  std::string caught;
  try {
    Raise("still caught");
  } catch (const std::runtime_error& e) {
    caught = e.what();
  }
  // No fixture cleans up here, so tracking is switched off before the check, or it would stay on
  // for the tests that follow.
  StopExceptionTracking();
  EXPECT_EQ(caught, "still caught");
}

}  // namespace
}  // namespace halcyra
