#include <gtest/gtest.h>

#include "driver/log/logger.h"

namespace halcyra {
namespace {

// Inherits the base constructors so that a test can give a level; `written` holds what got through
// the filters.
class RecordingWriter : public TBaseLogWriter {
 public:
  using TBaseLogWriter::TBaseLogWriter;
  void Write(const std::string& aMsg) override { written.push_back(aMsg); }
  std::vector<std::string> written;
};

TEST(Logger, LevelsFilterAtTheLoggerAndAtEachWriter) {
  TBaseLogger logger;                                // llInfo
  auto debug = std::make_shared<RecordingWriter>();  // llDebug
  auto errors = std::make_shared<RecordingWriter>(llError);
  logger.AddWriter(debug);
  logger.AddWriter(errors);
  EXPECT_EQ(logger.GetLevel(), llInfo);
  for (const TLoggerLevel level : {llTrace, llDebug, llVerbose, llInfo, llWarning, llError})
    logger.Log(std::to_string(level), level);
  EXPECT_EQ(debug->written, (std::vector<std::string>{"3", "4", "5"}));
  EXPECT_EQ(errors->written, (std::vector<std::string>{"5"}));

  logger.SetLevel(llTrace);
  logger.Log("debug", llDebug);
  logger.Log("trace", llTrace);
  EXPECT_EQ(debug->written.back(), "debug");
}

TEST(Logger, LogFmtFormatsFirst) {
  TBaseLogger logger;
  auto writer = std::make_shared<RecordingWriter>();
  logger.AddWriter(writer);
  // %05.1f pads with zeros to five characters: 2.5 becomes 002.5.
  logger.LogFmt(llError, "%s=%d (%05.1f)", "code", 1001, 2.5);
  EXPECT_EQ(writer->written, std::vector<std::string>{"code=1001 (002.5)"});
}

TEST(Logger, SingletonLivesUntilFreed) {
  const auto first = TBaseLogger::Singleton();
  EXPECT_EQ(TBaseLogger::Singleton(), first);
  TBaseLogger::FreeSingleton();
  EXPECT_NE(TBaseLogger::Singleton(), first);
  TBaseLogger::Deinit();
}

TEST(Logger, WriterListCallsWritersInOrder) {
  TBaseLogWriters writers;
  std::vector<std::string> order;
  class Named : public TBaseLogWriter {
   public:
    // Both writers append to the same list by reference, which records the order of the calls.
    Named(std::vector<std::string>& order, std::string name) : order_(order), name_(std::move(name)) {}
    void Write(const std::string&) override { order_.push_back(name_); }

   private:
    std::vector<std::string>& order_;
    std::string name_;
  };
  // Add returns the writer's position, counted from 0.
  EXPECT_EQ(writers.Add(std::make_shared<Named>(order, "a")), 0u);
  EXPECT_EQ(writers.Add(std::make_shared<Named>(order, "b")), 1u);
  writers.Log("x", llDebug);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace halcyra
