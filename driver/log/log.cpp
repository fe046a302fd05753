#include "driver/log/log.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "driver/log/base_log.h"
#include "driver/log/date_formats.h"
#include "driver/log/log_clock.h"
#include "driver/log/log_platform.h"

namespace halcyra {
namespace {

// Lines kept while the file cannot be written; beyond this the oldest go, so that a log folder
// that stays broken does not eat the host's memory.
constexpr size_t kMaxCachedLines = 10000;

// Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so widths are in characters:
// "é", bytes C3 A9, counts as 1.
size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

void AppendPadded(std::string& out, std::string_view text, int width) {
  out.append(text);
  const size_t length = CharacterCount(text);
  // The sign test must come before the cast: FormatLine passes 50 - indent, and -10 turned into
  // size_t would ask for a huge run of blanks.
  if (width > 0 && length < static_cast<size_t>(width)) out.append(static_cast<size_t>(width) - length, ' ');
}

// A column that fills its width still ends with a blank: a 64-bit load address has 12 digits,
// and without it the address and the thread id would run together.
void AppendColumn(std::string& out, std::string_view text, int width) {
  AppendPadded(out, text, width);
  // With width 10, a text of 7 characters is already padded to 10, one of 10 becomes 11 and one of
  // 12 becomes 13, pushing the later columns right.
  if (CharacterCount(text) >= static_cast<size_t>(width)) out += ' ';
}

}  // namespace

// The digit count is a minimum: 255 with 6 digits gives "0000FF", while a longer value is written
// in full.
std::string HexText(uint64_t value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

std::string LogHeaderLine(const std::string& keyword, const std::string& text) {
  return ">>" + keyword + "------[" + text + "]" + std::string(64, '-');
}

// Thread list.

bool TThreadIDList::Add(const std::string& regId, uint32_t threadId) {
  // Only the id decides what a duplicate is: registering the same thread under another text
  // returns false and keeps the first text.
  std::lock_guard guard(lock_);
  for (const auto& entry : items_) {
    if (entry.second == threadId) return false;
  }
  items_.emplace_back(regId, threadId);
  return true;
}

std::string TThreadIDList::ClassName(uint32_t threadId) {
  std::lock_guard guard(lock_);
  for (const auto& entry : items_) {
    if (entry.second == threadId) return entry.first;
  }
  return "...";
}

// Counter list: sorted, case-insensitive names.

namespace {
// Find, Add and Remove must all search with this order, because lower_bound works only on a list
// sorted the same way.
bool NameLess(const TStringThreadList::Entry& entry, const std::string& name) {
  return ::strcasecmp(entry.first.c_str(), name.c_str()) < 0;
}
}  // namespace

bool TCounterList::Find(const std::string& name, uint32_t* startTick) const {
  const auto at = std::lower_bound(items_.begin(), items_.end(), name, NameLess);
  // lower_bound yields the first entry not below the name, which may be a different name or the
  // end, so equality needs its own test.
  if (at == items_.end() || ::strcasecmp(at->first.c_str(), name.c_str()) != 0) return false;
  if (startTick) *startTick = at->second;
  return true;
}

bool TCounterList::Add(const std::string& name, uint32_t startTick) {
  const auto at = std::lower_bound(items_.begin(), items_.end(), name, NameLess);
  if (at != items_.end() && ::strcasecmp(at->first.c_str(), name.c_str()) == 0) return false;
  // Inserting at the found position keeps the list sorted: "b" goes between "A" and "C".
  items_.insert(at, Entry(name, startTick));
  return true;
}

void TCounterList::Remove(const std::string& name) {
  const auto at = std::lower_bound(items_.begin(), items_.end(), name, NameLess);
  if (at != items_.end() && ::strcasecmp(at->first.c_str(), name.c_str()) == 0) items_.erase(at);
}

// Takes the lock itself and returns copies, so the caller can walk the names without holding the
// lock.
std::vector<std::string> TCounterList::Names() {
  std::lock_guard guard(lock_);
  std::vector<std::string> names;
  for (const auto& entry : items_) names.push_back(entry.first);
  return names;
}

// Cache and flusher.

TLogContentCache::TLogContentCache() : FContentFlusher(std::make_unique<TLogContentCacheFileFlusher>(*this)) {}

std::string TLogContentCache::Text() const {
  std::string text;
  for (const auto& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void TLogContentCache::Flush() noexcept {
  try {
    FContentFlusher->Flush();
  } catch (...) {}
  if (lines_.size() > kMaxCachedLines) lines_.erase(lines_.begin(), lines_.end() - kMaxCachedLines);
}

void TLogContentCacheFileFlusher::Flush() {
  if (FOwner.Empty()) return;
  FMutex.Wait();
  // Frees the mutex on each way out, also when making the text throws. It is declared after Wait,
  // so it never releases a mutex that was not obtained.
  struct Release {
    TMutex& mutex;
    ~Release() { mutex.Release(); }
  } release{FMutex};
  // Done at each flush, so a folder deleted while the program runs is made again.
  CreateLogFolder(FLogDirectory);
  // The day is that of the flush, not of the line: a line cached before midnight and flushed after
  // it goes into the new day's file.
  const LocalDateTime now = LogNow();
  char name[32];
  std::snprintf(name, sizeof name, "%04d-%02d-%02d.log", now.year, now.month, now.day);
  if (AppendToLogFile(FLogDirectory, name, [this] { return FOwner.Text(); })) FOwner.Clear();
}

// Formatter.

std::string TBaseLogFormatter::FormatLine(const std::string& threadClassName, int steps, std::string_view aStr,
                                          std::string_view aData) {
  const LocalDateTime now = LogNow();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d %02d:%02d:%02d:%03d", now.day, now.hour, now.minute, now.second,
                now.millisecond);
  // FSteps is a plain shared counter that may drop below zero; a negative value would become a
  // huge size_t in the append below.
  const int indent = std::max(steps, 0);
  std::string line = stamp;
  line += "  ";
  AppendColumn(line, HexText(facts_.instance), 10);
  AppendColumn(line, HexText(CurrentThreadId()), 10);
  AppendColumn(line, threadClassName, 20);
  AppendColumn(line, facts_.moduleName, 20);
  line.append(static_cast<size_t>(indent), ' ');
  // Indent and text share 50 characters so that the data starts in the same place: 4 steps give 4
  // blanks and a text padded to 46. From 50 steps on the text gets no padding.
  AppendPadded(line, aStr, 50 - indent);
  line += "  ";
  line.append(aData);
  return line;
}

// The log object.

TLog::TLog(const std::string& aLogFileName, LogModuleFacts facts) : TLog(aLogFileName, false, true, std::move(facts)) {}

TLog::TLog(const std::string& aLogFilePath, bool aNewFile, bool aWriteHeader, LogModuleFacts facts)
    : TBaseLogWriter(llDebug), facts_(std::move(facts)), FNewFile(aNewFile), FWriteHeader(aWriteHeader) {
  FLogFilePath = aLogFilePath;
  // The path ends with a delimiter from here on; InitLogSystem relies on that when it cuts off the
  // last character.
  if (FLogFilePath.empty() || !IsLogPathDelimiter(FLogFilePath.back())) FLogFilePath += kLogPathDelimiter;
  InitLogSystem();
}

// The order matters: the cache must exist before WriteStartHeader adds to it. The header stays in
// memory until the first flush. The formatter keeps a reference to facts_, which is declared
// before it and so outlives it.
void TLog::InitLogSystem() {
  FSteps = 0;
  FWriteInLog = 0;
  FIsBeingDestroyed = false;
  // Without the delimiter the path names the folder itself. RemoveLogFile deletes only a plain
  // file, so an existing folder and its daily files stay.
  if (FNewFile) RemoveLogFile(FLogFilePath.substr(0, FLogFilePath.size() - 1));
  FThList = std::make_unique<TThreadIDList>();
  FCountersList = std::make_unique<TCounterList>();
  FLogContentCashe = std::make_unique<TLogContentCache>();
  FLogContentCashe->Initialize(FLogFilePath);
  WriteStartHeader(FWriteHeader);
  FLogFormatter = std::make_unique<TBaseLogFormatter>(facts_);
  FCS = std::make_unique<std::recursive_mutex>();
}

// Takes no lock, since it runs only during construction, before FCS exists.
void TLog::WriteStartHeader(bool write) {
  if (!write) return;
  if (facts_.isLogHost) {
    const LogDateFormats formats = GetLogDateFormats();
    const LocalDateTime now = LogNow();
    FLogContentCashe->Add("");
    FLogContentCashe->Add(LogHeaderLine(
        "LOG_STARTED", FormatLogDateTime(formats.longDate, now) + " " + FormatLogDateTime(formats.longTime, now)));
  } else {
    FLogContentCashe->Add(LogHeaderLine("Module loaded", facts_.modulePath));
  }
}

// Shutdown calls this with FCS held and the cache still present, then flushes, as the header line
// is only cached here.
void TLog::WriteStopHeader() {
  if (!FWriteHeader) return;
  if (facts_.isLogHost) {
    const LogDateFormats formats = GetLogDateFormats();
    const LocalDateTime now = LogNow();
    FLogContentCashe->Add(LogHeaderLine(
        "LOG_STOPPED", FormatLogDateTime(formats.longDate, now) + " " + FormatLogDateTime(formats.longTime, now)));
  } else {
    FLogContentCashe->Add(LogHeaderLine("Module unloaded", facts_.modulePath));
  }
}

TLog::~TLog() { Shutdown(); }

void TLog::Shutdown() noexcept {
  try {
    // The lines are made before FCS is taken: the lists' locks come before FCS, never after.
    std::vector<std::string> unstopped;
    for (const std::string& name : FCountersList->Names()) unstopped.push_back(MakeLogStr("UnStopped counter", name));
    std::lock_guard guard(*FCS);
    FLogContentCashe->Flush();
    FIsBeingDestroyed = true;
    // The logger is being released at this point: these lines go straight into the file.
    for (const std::string& line : unstopped) WriteToLog(line);
    WriteStopHeader();
    FLogContentCashe->Flush();
  } catch (...) {}
  std::lock_guard guard(*FCS);
  FLogContentCashe.reset();
}

// While logging is disabled a line is discarded, not kept for later.
void TLog::WriteToLog(const std::string& value) {
  std::lock_guard guard(*FCS);
  if (!FLogContentCashe) return;
  if (FWriteInLog == 0) {
    FLogContentCashe->Add(value);
    FLogContentCashe->Flush();
  }
  if (FIsBeingDestroyed) FLogContentCashe->Flush();
}

// Looking up the thread's name takes the thread list's lock, so the caller must not hold FCS
// unless it already holds that lock.
std::string TLog::MakeLogStr(std::string_view aStr, std::string_view aData) {
  return FLogFormatter->FormatLine(GetThreadClassName(CurrentThreadId()), FSteps.load(std::memory_order_relaxed), aStr,
                                   aData);
}

// Calls nest: two Disable calls need two Enable calls. A surplus Enable is ignored, so it cannot
// cancel a later Disable.
void TLog::Enable() {
  std::lock_guard guard(*FCS);
  if (FWriteInLog > 0) --FWriteInLog;
}

void TLog::Disable() {
  std::lock_guard guard(*FCS);
  ++FWriteInLog;
}

bool TLog::Enabled() {
  std::lock_guard guard(*FCS);
  return FWriteInLog == 0;
}

void TLog::RegisterThread(uint32_t valueId, const std::string& thClassName, const std::string& thRegId) {
  // Add locks the list again on the same thread, which the recursive lock allows. The stored text
  // is thRegId, and that is what later lines show as the thread's name; thClassName appears only
  // in this message.
  FThList->Locked([&] {
    if (FThList->Add(thRegId, valueId))
      LogMessage("Thread create", "ThreadId=" + HexText(valueId) + " ClassName=" + thClassName);
  });
}

void TLog::StartCounter(const std::string& name) {
  std::lock_guard guard(FCountersList->Lock());
  // Starting a counter that already runs keeps its first start tick and logs nothing.
  if (!FCountersList->Add(name, LogTickCount())) return;
  LogMessage(">>> Start counter", name);
}

void TLog::StopCounter(const std::string& name) {
  std::lock_guard guard(FCountersList->Lock());
  uint32_t start = 0;
  if (!FCountersList->Find(name, &start)) return;
  // Unsigned subtraction stays right when the tick count wraps once: start 4294967290 and now 10
  // give 16 ms.
  const uint32_t elapsed = LogTickCount() - start;
  FCountersList->Remove(name);
  LogMessage("<<< Stop counter", name + "= " + std::to_string(elapsed) + "ms.");
}

// The result 0 means either an unknown counter or one started within the same millisecond.
uint32_t TLog::GetCounter(const std::string& name) {
  std::lock_guard guard(FCountersList->Lock());
  uint32_t start = 0;
  if (!FCountersList->Find(name, &start)) return 0;
  return LogTickCount() - start;
}

// Reports the time so far and leaves the counter running with its start unchanged.
void TLog::TimeStampCounter(const std::string& aCounterName, const std::string& aMess) {
  std::lock_guard guard(FCountersList->Lock());
  uint32_t start = 0;
  if (!FCountersList->Find(aCounterName, &start)) return;
  const uint32_t elapsed = LogTickCount() - start;
  LogMessage("<<< TimeStamp counter [" + aMess + "]", aCounterName + "= " + std::to_string(elapsed) + "ms.");
}

// Returns just the lines still waiting for the file: empty after a successful flush and after
// shutdown.
std::string TLog::Text() {
  std::lock_guard guard(*FCS);
  return FLogContentCashe ? FLogContentCashe->Text() : std::string();
}

void TLog::ClearCache() {
  std::lock_guard guard(*FCS);
  if (FLogContentCashe) FLogContentCashe->Clear();
}

}  // namespace halcyra
