/*
 * Passes messages from one shared logger to its writers. A message must pass the logger's level
 * first and then the level of each writer before Write sees it. Locks protect the writer list and
 * the singleton slot only while they are read or changed, so writers run, and a released logger is
 * destroyed, without them.
 */
#include "driver/log/logger.h"

#include <cstdio>

#include "driver/log/no_destructor.h"

namespace halcyra {
namespace {

class NullLogWriter final : public TBaseLogWriter {
 public:
  using TBaseLogWriter::TBaseLogWriter;
  void Write(const std::string&) override {}
};

std::mutex& SingletonLock() {
  static NoDestructor<std::mutex> lock;
  return *lock;
}

std::shared_ptr<IBaseLogger>& SingletonSlot() {
  static NoDestructor<std::shared_ptr<IBaseLogger>> logger;
  return *logger;
}

}  // namespace

size_t TBaseLogWriters::Add(std::shared_ptr<ILogWriter> aLogWriter) {
  std::lock_guard guard(lock_);
  FWritersList.push_back(std::move(aLogWriter));
  // Read under the same lock as the insertion, so the index belongs to this writer even when two
  // threads add at once.
  return FWritersList.size() - 1;
}

void TBaseLogWriters::Log(const std::string& aMsg, TLoggerLevel aLevel) {
  std::vector<std::shared_ptr<ILogWriter>> writers;
  {
    std::lock_guard guard(lock_);
    // Writers are called from a copy, so one of them may log or add a writer without deadlock, and
    // each stays alive until its call returns.
    writers = FWritersList;
  }
  for (const auto& writer : writers) writer->Log(aMsg, aLevel);
}

std::shared_ptr<TBaseLogWriter> TBaseLogWriter::CreateWithLevel(TLoggerLevel aLevel) {
  // The base writer writes nowhere; derived writers pass their level to the constructor.
  return std::make_shared<NullLogWriter>(aLevel);
}

void TBaseLogWriter::Log(const std::string& aMsg, TLoggerLevel aLevel) {
  if (LevelPasses(aLevel, FLevel)) Write(aMsg);
}

TBaseLogger::TBaseLogger() : FWriters(std::make_shared<TBaseLogWriters>()) {}

void TBaseLogger::Log(const std::string& aMsg, TLoggerLevel aLevel) {
  if (LevelPasses(aLevel, FLevel)) FWriters->Log(aMsg, aLevel);
}

void TBaseLogger::LogFmt(TLoggerLevel aLevel, const char* aFmt, ...) {
  va_list args;
  va_start(args, aFmt);
  std::string text;
  try {
    // FormatText can throw when memory runs out, and va_end has to run on that path as well.
    text = FormatText(aFmt, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  Log(text, aLevel);
}

void TBaseLogger::AddWriter(std::shared_ptr<ILogWriter> aLogWriter) { FWriters->Add(std::move(aLogWriter)); }

std::shared_ptr<IBaseLogger> TBaseLogger::Singleton() {
  std::lock_guard guard(SingletonLock());
  auto& slot = SingletonSlot();
  // Made on first use. After FreeSingleton the next call creates a new logger, without the writers
  // added to the old one.
  if (!slot) slot = std::make_shared<TBaseLogger>();
  return slot;
}

void TBaseLogger::FreeSingleton() {
  std::shared_ptr<IBaseLogger> released;
  {
    std::lock_guard guard(SingletonLock());
    released.swap(SingletonSlot());
  }
  // `released` goes here, outside the lock: the log object's shutdown logs through it.
}

void TBaseLogger::Deinit() { FreeSingleton(); }

std::string FormatText(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures. It uses a copy because vsnprintf consumes its argument list, and
  // the second pass needs the list unread.
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0) return {};
  // One extra byte takes the terminator: "%d ms" with 15 has length 5, is written into 6 bytes and
  // then cut back to 5.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(length));
  return text;
}

}  // namespace halcyra
