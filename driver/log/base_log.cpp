#include "driver/log/base_log.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <stdexcept>

#include "driver/log/exception_reports.h"
#include "driver/log/log_platform.h"
#include "driver/log/no_destructor.h"
#include "driver/log/process_board.h"
#include "driver/support/folders.h"
#include "driver/support/module_info.h"
#include "driver/support/system_info.h"

namespace halcyra {
namespace {

// An object of this module: the loader tells where the module was loaded.
const char kModuleAnchor = 0;

thread_local int inside_log = 0;

struct ModuleLogState {
  std::mutex lock;  // start and stop
  std::unique_ptr<TMutex> hostMutex;
  bool isHost = false;
  bool published = false;
  uint32_t mainThread = 0;
};

ModuleLogState& State() {
  static NoDestructor<ModuleLogState> state;
  return *state;
}

// Module-wide locks outlive the module's statics, like the state they guard (where the mutex
// is not trivially destructible, as with the Windows thread library).
std::mutex& LogSlotLock() {
  static NoDestructor<std::mutex> lock;
  return *lock;
}

std::shared_ptr<TLog>& LogSlot() {
  static NoDestructor<std::shared_ptr<TLog>> slot;
  return *slot;
}

// Where the last component of `path` starts.
size_t LastComponent(const std::string& path) {
  const auto delimiter = std::find_if(path.rbegin(), path.rend(), IsLogPathDelimiter);
  return static_cast<size_t>(path.rend() - delimiter);
}

// The name without the extension of its last component.
std::string WithoutExtension(const std::string& path) {
  const size_t start = LastComponent(path);
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot <= start) return path;
  return path.substr(0, dot);
}

std::string FolderNameFor(const std::string& base, const std::string& suffix) {
  return FolderRecordText(MakeFolderRecord(MakeLogFolderName(base, suffix)));
}

}  // namespace

bool InsideLog() { return inside_log > 0; }
InsideLogScope::InsideLogScope() { ++inside_log; }
InsideLogScope::~InsideLogScope() { --inside_log; }

std::string MakeLogFolderName(const std::string& base, const std::string& suffix) {
  std::string computer;
  try {
    computer = ComputerName();
  } catch (...) {}
  return WithoutExtension(base) + suffix + "_" + computer + "_" + std::to_string(SessionNumber()) + ".log";
}

LogModuleFacts ThisModuleFacts(bool isLogHost) {
  LogModuleFacts facts;
  facts.instance = ModuleInstanceOf(&kModuleAnchor);
  try {
    facts.modulePath = ModulePath();
  } catch (...) {
    facts.modulePath = ExecutablePath();
  }
  facts.moduleName = WithoutExtension(facts.modulePath.substr(LastComponent(facts.modulePath)));
  facts.isLogHost = isLogHost;
  return facts;
}

std::shared_ptr<TLog> GLog() {
  std::lock_guard guard(LogSlotLock());
  return LogSlot();
}

bool IsLogHost() {
  ModuleLogState& state = State();
  std::lock_guard guard(state.lock);
  return state.isHost;
}

uint32_t MainThreadId() {
  ModuleLogState& state = State();
  std::lock_guard guard(state.lock);
  return state.mainThread;
}

void StartLogSystem(const std::string& suffix) noexcept {
  InsideLogScope inside;
  try {
    ModuleLogState& state = State();
    std::unique_lock guard(state.lock);
    if (GLog()) return;
    state.mainThread = CurrentThreadId();
    state.hostMutex = std::make_unique<TMutex>(TMutexNamer::GetMutexForThisInstance(kHostMutexBase), true);
    state.isHost = !state.hostMutex->AlreadyExists();
    if (!state.isHost) state.hostMutex.reset();

    std::string folder;
    if (state.isHost) {
      std::string base;
      try {
        base = BaseLogFolder() + ModuleFileName(true);
      } catch (...) {
        // No usable data folder: the log goes beside the executable, as for a module that
        // finds no published folder.
        base = ExecutablePath();
      }
      const FolderRecord record = MakeFolderRecord(MakeLogFolderName(base, suffix));
      // Not being able to publish costs the other modules the shared folder, nothing more: this
      // module logs into its own folder and the process goes on.
      state.published = PublishFolderRecord(record);
      folder = FolderRecordText(record);
    } else if (const auto record = ReadFolderRecord()) {
      folder = FolderRecordText(*record);
    } else {
      folder = FolderNameFor(ExecutablePath(), suffix);
    }
    folder = WithoutExtension(folder);

    auto log = std::make_shared<TLog>(folder, ThisModuleFacts(state.isHost));
    {
      std::lock_guard slot(LogSlotLock());
      LogSlot() = log;
    }
    const auto logger = TBaseLogger::Singleton();
    logger->SetLevel(llDebug);
    logger->AddWriter(log);
    const uint32_t mainThread = state.mainThread;
    guard.unlock();
    if (CurrentThreadId() == mainThread) log->RegisterThread(mainThread, "MainThread", "MainThread");
  } catch (...) {}
}

void WriteStartInfo() noexcept {
  InsideLogScope inside;
  try {
    if (!GLog()) return;
    if (IsLogHost()) {
      LogMessage("Computer", ComputerName());
      LogMessage("User", UserName());
      LogMessage("Filename", ExecutablePath());
      LogMessage("Version", ModuleVersionText());
    }
    LogMessage("CurrentProcessId", HexText(CurrentProcessId()));
    LogMessage("CurrentThreadId", HexText(CurrentThreadId()));
    LogMessage("ModuleName", ModuleFileName(false));
    LogMessage("Version", ModuleVersionText());
    LogMessage("LOG", "Запущен");
    LogMessage("EDS", "Активация");
    StartExceptionTracking();
    LogMessage("EDS", "Активация завершена");
  } catch (...) {}
}

void StopLogSystem() noexcept {
  InsideLogScope inside;
  try {
    StopExceptionTracking();
    if (!GLog()) return;
    LogMessage("Log", "StopLog");
    ModuleLogState& state = State();
    std::lock_guard guard(state.lock);
    {
      // The log object shuts down when the last holder lets it go: here, or in a thread that
      // is still writing its line.
      std::shared_ptr<TLog> released;
      {
        std::lock_guard slot(LogSlotLock());
        released.swap(LogSlot());
      }
      TBaseLogger::Deinit();
    }
    if (!state.isHost) {
      // No host left in the process (it stopped, or never was): the names are ours to clear.
      auto host = std::make_unique<TMutex>(TMutexNamer::GetMutexForThisInstance(kHostMutexBase), true);
      if (host->Owner()) state.hostMutex = std::move(host);
    }
    if (state.isHost && state.published) WithdrawFolderRecord();
    state.published = false;
    state.isHost = false;
    if (state.hostMutex) {
      // Named objects outlive the process on this system; leave none behind.
      TLogCacheMutex().Unlink();
      state.hostMutex->Unlink();
      state.hostMutex.reset();
    }
  } catch (...) {}
}

void LogMessage(std::string_view aStr, std::string_view aData, int aStepDelta, TLoggerLevel aLevel) {
  const std::shared_ptr<TLog> log = GLog();
  if (!log) throw std::logic_error(kNoLogText);
  const int savedErrno = errno;
  InsideLogScope inside;
  try {
    if (aStepDelta < 0) log->FSteps += aStepDelta;
    const std::string line = log->MakeLogStr(aStr, aData);
    TBaseLogger::Singleton()->Log(line, aLevel);
    if (aStepDelta > 0) log->FSteps += aStepDelta;
  } catch (...) {}
  errno = savedErrno;
}

}  // namespace halcyra
