#pragma once
// The module's base log: daily files of start information, threads, counters and exception
// reports, shared by the modules of one process (the first to start is the log host and the
// others write into its folder).
//
// The module entry calls, at load (e.g. from a constructor function of the shared library):
//     halcyra::StartLogSystem();   // the log, its folder, the host lock and published record
//     halcyra::WriteStartInfo();   // start lines, then exception reports begin
// and at unload (a destructor function), once no object of the module is alive:
//     halcyra::StopLogSystem();
// None of the three throws.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "driver/log/log.h"
#include "driver/log/logger.h"

namespace halcyra {

inline constexpr const char* kNoLogText = "GLog must be already assigned here";

void StartLogSystem(const std::string& suffix = {}) noexcept;
void WriteStartInfo() noexcept;
void StopLogSystem() noexcept;
// This module started first in the process and its folder is the one all others use.
bool IsLogHost();

// The one entry for writing to the base log. Keeps the caller's errno. Throws std::logic_error
// with kNoLogText when the log is not running; any other failure is swallowed.
void LogMessage(std::string_view aStr, std::string_view aData, int aStepDelta = 0, TLoggerLevel aLevel = llDebug);

// The running log object, or null.
std::shared_ptr<TLog> GLog();

// "%s%s_%s_%d.log" of `base` without its extension, the suffix, the computer name and the
// session number.
std::string MakeLogFolderName(const std::string& base, const std::string& suffix);

// The thread that started the log: the module's main thread.
uint32_t MainThreadId();

// Facts of this module (the one this code is linked into).
LogModuleFacts ThisModuleFacts(bool isLogHost);

// Full path of the process's executable file.
std::string ExecutablePath();

// While a thread is inside the log (making or writing a line, starting or stopping the log), the
// exceptions it raises are not reported: a report must never wait for a lock its own thread
// holds, nor report itself.
bool InsideLog();
class InsideLogScope {
 public:
  InsideLogScope();
  ~InsideLogScope();
  InsideLogScope(const InsideLogScope&) = delete;
  InsideLogScope& operator=(const InsideLogScope&) = delete;
};

}  // namespace halcyra
