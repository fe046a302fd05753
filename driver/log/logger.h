#pragma once
// The logger with levels and the writers it fans messages out to. One logger per module,
// created on first use and released when the module's logging ends.
#include <cstdarg>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace halcyra {

enum TLoggerLevel { llTrace = 0, llDebug = 1, llVerbose = 2, llInfo = 3, llWarning = 4, llError = 5 };

// A message passes a filter when its level is at least the filter's.
inline bool LevelPasses(TLoggerLevel message, TLoggerLevel filter) { return message >= filter; }

class ILogWriter {
 public:
  virtual ~ILogWriter() = default;
  virtual void Log(const std::string& aMsg, TLoggerLevel aLevel) = 0;
  virtual TLoggerLevel GetLevel() const = 0;
  virtual void SetLevel(TLoggerLevel aLevel) = 0;
};

class ILogWriters {
 public:
  virtual ~ILogWriters() = default;
  virtual size_t Add(std::shared_ptr<ILogWriter> aLogWriter) = 0;
  virtual void Log(const std::string& aMsg, TLoggerLevel aLevel) = 0;
};

class ILogger {
 public:
  virtual ~ILogger() = default;
  virtual void Log(const std::string& aMsg, TLoggerLevel aLevel) = 0;
  // printf-style format, then Log.
  virtual void LogFmt(TLoggerLevel aLevel, const char* aFmt, ...) __attribute__((format(printf, 3, 4))) = 0;
  virtual TLoggerLevel GetLevel() const = 0;
  virtual void SetLevel(TLoggerLevel aLevel) = 0;
  virtual void AddWriter(std::shared_ptr<ILogWriter> aLogWriter) = 0;
};

class IBaseLogger : public ILogger {};

// Keeps every writer alive while it is in the list; calls them in list order.
class TBaseLogWriters : public ILogWriters {
 public:
  size_t Add(std::shared_ptr<ILogWriter> aLogWriter) override;
  void Log(const std::string& aMsg, TLoggerLevel aLevel) override;

 private:
  std::mutex lock_;  // guards the list itself, never held while a writer writes
  std::vector<std::shared_ptr<ILogWriter>> FWritersList;
};

class TBaseLogWriter : public ILogWriter {
 public:
  TBaseLogWriter() = default;  // level llDebug
  explicit TBaseLogWriter(TLoggerLevel aLevel) : FLevel(aLevel) {}
  static std::shared_ptr<TBaseLogWriter> CreateWithLevel(TLoggerLevel aLevel);

  virtual void Write(const std::string& aMsg) = 0;
  void Log(const std::string& aMsg, TLoggerLevel aLevel) override;
  TLoggerLevel GetLevel() const override { return FLevel; }
  void SetLevel(TLoggerLevel aLevel) override { FLevel = aLevel; }

 private:
  TLoggerLevel FLevel = llDebug;
};

class TBaseLogger : public IBaseLogger {
 public:
  TBaseLogger();
  void Log(const std::string& aMsg, TLoggerLevel aLevel) override;
  void LogFmt(TLoggerLevel aLevel, const char* aFmt, ...) override __attribute__((format(printf, 3, 4)));
  TLoggerLevel GetLevel() const override { return FLevel; }
  void SetLevel(TLoggerLevel aLevel) override { FLevel = aLevel; }
  void AddWriter(std::shared_ptr<ILogWriter> aLogWriter) override;

  // The module's logger, created on the first request.
  static std::shared_ptr<IBaseLogger> Singleton();
  // Drops the module's reference; the logger, its writers and with them the log object go when
  // the last caller still holding one lets it go.
  static void FreeSingleton();
  // End of the module's logging: FreeSingleton.
  static void Deinit();

 private:
  std::shared_ptr<ILogWriters> FWriters;
  TLoggerLevel FLevel = llInfo;
};

// vsnprintf into a string.
std::string FormatText(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace halcyra
