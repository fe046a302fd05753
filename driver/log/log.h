#pragma once
// The log object: makes the lines, caches them and appends them to the file of the day.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/log/logger.h"
#include "driver/log/process_board.h"

namespace halcyra {

// Who writes: the module's facts that go into every line and the headers.
struct LogModuleFacts {
  uintptr_t instance = 0;  // the module's load address
  std::string moduleName;  // file name without path and extension
  std::string modulePath;  // full path of the module file
  bool isLogHost = false;
};

// A string list with its own lock, taken by every operation. The lock is recursive: a list
// operation may log, and logging reads the thread list.
class TStringThreadList {
 public:
  using Entry = std::pair<std::string, uint32_t>;  // text and a number (thread id, start tick)

 protected:
  std::recursive_mutex lock_;
  std::vector<Entry> items_;
};

// Registered threads, in registration order.
class TThreadIDList : public TStringThreadList {
 public:
  // Adds (regId, threadId) unless the thread is there already; true when added.
  bool Add(const std::string& regId, uint32_t threadId);
  // The text of the first entry with that thread, or "...".
  std::string ClassName(uint32_t threadId);
  template <typename F>
  auto Locked(F&& f) {
    std::lock_guard guard(lock_);
    return f();
  }
};

// Running counters, sorted by name without regard to letter case; duplicates ignored.
class TCounterList : public TStringThreadList {
 public:
  std::recursive_mutex& Lock() { return lock_; }
  // Under Lock():
  bool Find(const std::string& name, uint32_t* startTick) const;
  bool Add(const std::string& name, uint32_t startTick);
  void Remove(const std::string& name);
  std::vector<std::string> Names();
};

class ILogContentFlusher {
 public:
  virtual ~ILogContentFlusher() = default;
  virtual void Flush() = 0;
  virtual void SetLogDirectory(const std::string& folder) = 0;
};

class TLogContentCache;

class TCustomLogContentFlusher : public ILogContentFlusher {
 public:
  explicit TCustomLogContentFlusher(TLogContentCache& owner) : FOwner(owner) {}

 protected:
  TLogContentCache& FOwner;
};

// Writes the cache into the daily file of its folder, under the process's cache lock.
class TLogContentCacheFileFlusher : public TCustomLogContentFlusher {
 public:
  using TCustomLogContentFlusher::TCustomLogContentFlusher;
  void Flush() override;
  void SetLogDirectory(const std::string& folder) override { FLogDirectory = folder; }

 private:
  std::string FLogDirectory;
  TLogCacheMutex FMutex;
};

class TLogContentCache {
 public:
  TLogContentCache();
  void Initialize(const std::string& folder) { FContentFlusher->SetLogDirectory(folder); }
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  // Every line followed by CR LF.
  std::string Text() const;
  bool Empty() const { return lines_.empty(); }
  void Clear() { lines_.clear(); }
  // Never fails: what could not be written stays for the next flush.
  void Flush() noexcept;

 private:
  std::vector<std::string> lines_;
  std::unique_ptr<ILogContentFlusher> FContentFlusher;
};

class IBaseLogFormatter {
 public:
  virtual ~IBaseLogFormatter() = default;
  virtual std::string FormatLine(const std::string& threadClassName, int steps, std::string_view aStr,
                                 std::string_view aData) = 0;
};

// "DD HH:MM:SS:ZZZ  <columns>  AData"; columns padded to their widths, never cut.
class TBaseLogFormatter : public IBaseLogFormatter {
 public:
  explicit TBaseLogFormatter(const LogModuleFacts& facts) : facts_(facts) {}
  std::string FormatLine(const std::string& threadClassName, int steps, std::string_view aStr,
                         std::string_view aData) override;

 private:
  const LogModuleFacts& facts_;
};

class TLog : public TBaseLogWriter {
 public:
  TLog(const std::string& aLogFileName, LogModuleFacts facts);
  TLog(const std::string& aLogFilePath, bool aNewFile, bool aWriteHeader, LogModuleFacts facts);
  ~TLog() override;  // the shutdown: flush, stop header, flush
  TLog(const TLog&) = delete;
  TLog& operator=(const TLog&) = delete;

  void Write(const std::string& aMsg) override { WriteToLog(aMsg); }
  void WriteToLog(const std::string& value);
  std::string MakeLogStr(std::string_view aStr, std::string_view aData);

  void Enable();
  void Disable();
  bool Enabled();

  void RegisterThread(uint32_t valueId, const std::string& thClassName, const std::string& thRegId);
  std::string GetThreadClassName(uint32_t thId) { return FThList->ClassName(thId); }

  void StartCounter(const std::string& name);
  void StopCounter(const std::string& name);
  uint32_t GetCounter(const std::string& name);
  void TimeStampCounter(const std::string& aCounterName, const std::string& aMess);

  std::string Text();
  void ClearCache();
  // The folder of the daily files, with a trailing delimiter.
  std::string LogFilePath() const { return FLogFilePath; }
  const LogModuleFacts& Facts() const { return facts_; }

  // Shared by all threads, changed without a lock (an atomic only so that it is not a race).
  std::atomic<int> FSteps{0};

 private:
  void InitLogSystem();
  void WriteStartHeader(bool write);
  void WriteStopHeader();
  void Shutdown() noexcept;

  LogModuleFacts facts_;
  std::string FLogFilePath;
  std::unique_ptr<TLogContentCache> FLogContentCashe;
  std::unique_ptr<std::recursive_mutex> FCS;
  std::unique_ptr<TThreadIDList> FThList;
  std::unique_ptr<TCounterList> FCountersList;
  bool FNewFile = false;
  bool FWriteHeader = true;
  int FWriteInLog = 0;
  bool FIsBeingDestroyed = false;
  std::unique_ptr<IBaseLogFormatter> FLogFormatter;
};

// The header line: ">>keyword------[text]" and 64 '-'.
std::string LogHeaderLine(const std::string& keyword, const std::string& text);

// Upper-case hexadecimal, at least `digits` digits.
std::string HexText(uint64_t value, int digits = 6);

// Thread id of the caller as the system knows it.
uint32_t CurrentThreadId();

}  // namespace halcyra
