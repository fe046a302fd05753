#pragma once
// The per-day debug log of the driver objects: one file per calendar day in a folder named after
// the driver module below the common data folder. Every line is one open-append-close, written
// with a single write call, so lines of several objects and processes never interleave.
#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace halcyra {

class TDebugLogFolders;

// A line whose text is appended where the line lies: begun by TDebugLog::BeginLine with its stamp
// and caption, written by TDebugLog::WriteLine. A long call trace is made once, in the line itself,
// instead of beside it and copied.
class TDebugLine {
 public:
  // The line so far; the caller appends its text.
  std::string& Text() { return text_; }

 private:
  friend class TDebugLog;
  std::chrono::system_clock::time_point time_;
  std::string text_;
};

class TDebugLog {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // `folders`: where the lines go, the process's unless a test counts its preparations.
  explicit TDebugLog(
      Clock clock = [] { return std::chrono::system_clock::now(); }, TDebugLogFolders* folders = nullptr);

  // "yyyy.mm.dd hh:nn:ss.zzz Inst.: <instance><TAB><caption>", then ": <TAB><text>" unless raw,
  // then CR LF. Raises DriverError when the folder or the file cannot be prepared or written
  // (a folder found unusable is prepared again once before the line is given up).
  void WriteLine(std::string_view instanceId, std::string_view caption, std::string_view text, bool raw) const;
  // The same line (not raw) in two steps, stamped when begun; `textSize`: room for the text the
  // caller means to append. Raises as WriteLine does.
  TDebugLine BeginLine(std::string_view instanceId, std::string_view caption, size_t textSize = 0) const;
  void WriteLine(TDebugLine& line) const;

  // CommonDataFolder + the driver module's file name without extension + the delimiter.
  static std::string DebugLogFolder();
  // The folder's file of the day of `time` (local time).
  static std::string FileName(const std::string& folder, std::chrono::system_clock::time_point time);

  void SetClock(Clock clock) { clock_ = std::move(clock); }

 private:
  void Append(const std::tm& day, std::string_view line) const;

  Clock clock_;
  TDebugLogFolders* folders_;
};

}  // namespace halcyra
