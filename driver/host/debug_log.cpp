#include "driver/host/debug_log.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

#include "driver/host/debug_log_file.h"
#include "driver/host/debug_log_folders.h"
#include "driver/host/driver_error.h"
#include "driver/host/module_files.h"
#include "driver/support/local_time.h"
#include "driver/support/module_info.h"

namespace halcyra {
namespace {

struct LocalTime {
  std::tm tm{};
  int milliseconds = 0;
};

// The calendar fields of a second, looked up once a second on each thread: lines come many to a
// second, and the zone's lookup costs as much as the rest of the line's making.
const std::tm& CalendarOfSecond(std::time_t second) {
  struct Cached {
    std::time_t second = 0;
    std::tm tm{};
    bool valid = false;
  };
  thread_local Cached cached;
  if (!cached.valid || cached.second != second) {
    cached.tm = LocalCalendarTime(second);
    cached.second = second;
    cached.valid = true;
  }
  return cached.tm;
}

LocalTime ToLocal(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto since_epoch = duration_cast<milliseconds>(time.time_since_epoch());
  auto seconds = duration_cast<std::chrono::seconds>(since_epoch);
  auto ms = since_epoch - seconds;
  if (ms.count() < 0) {
    ms += std::chrono::seconds(1);
    seconds -= std::chrono::seconds(1);
  }
  LocalTime local;
  const std::time_t t = static_cast<std::time_t>(seconds.count());
  local.tm = CalendarOfSecond(t);
  local.milliseconds = static_cast<int>(ms.count());
  return local;
}

// yyyymmdd of the local day.
int32_t DayNumber(const std::tm& tm) { return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday; }

// `value` as exactly `width` digits; formatted by hand because the stamp is made for every line
// and strftime costs more than the rest of the line together.
char* PutDigits(char* at, int value, int width) {
  for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
  return at + width;
}

// "yyyy.mm.dd" at `at` (room for 32 characters), the year in four digits or as many as it has;
// the end of the text.
char* PutDate(char* at, const std::tm& tm) {
  const int year = tm.tm_year + 1900;
  at = year >= 0 && year <= 9999 ? PutDigits(at, year, 4) : at + std::snprintf(at, 24, "%04d", year);
  *at++ = '.';
  at = PutDigits(at, tm.tm_mon + 1, 2);
  *at++ = '.';
  return PutDigits(at, tm.tm_mday, 2);
}

// "Debug_yyyy.mm.dd.log", kept on the stack: it is made for every line.
struct DayName {
  char text[48];
  size_t size = 0;
  std::string_view View() const { return {text, size}; }
};

DayName DayFileName(const std::tm& tm) {
  constexpr std::string_view kPrefix = "Debug_";
  constexpr std::string_view kSuffix = ".log";
  DayName name;
  char* at = std::copy(kPrefix.begin(), kPrefix.end(), name.text);
  at = PutDate(at, tm);
  at = std::copy(kSuffix.begin(), kSuffix.end(), at);
  name.size = static_cast<size_t>(at - name.text);
  return name;
}

// "yyyy.mm.dd hh:nn:ss.zzz", kept on the stack: it is made for every line.
struct Stamp {
  char text[48];
  size_t size = 0;
  std::string_view View() const { return {text, size}; }
};

Stamp StampOf(const LocalTime& local) {
  Stamp stamp;
  char* at = PutDate(stamp.text, local.tm);
  *at++ = ' ';
  at = PutDigits(at, local.tm.tm_hour, 2);
  *at++ = ':';
  at = PutDigits(at, local.tm.tm_min, 2);
  *at++ = ':';
  at = PutDigits(at, local.tm.tm_sec, 2);
  *at++ = '.';
  at = PutDigits(at, local.milliseconds, 3);
  stamp.size = static_cast<size_t>(at - stamp.text);
  return stamp;
}

constexpr std::string_view kInstanceMark = " Inst.: ";
constexpr std::string_view kTextMark = ": \t";
constexpr std::string_view kLineEnd = "\r\n";

// "<stamp> Inst.: <instance><TAB><caption>": what every line begins with.
size_t HeadSize(const Stamp& stamp, std::string_view instanceId, std::string_view caption) {
  return stamp.size + kInstanceMark.size() + instanceId.size() + 1 + caption.size();
}

char* Put(char* at, std::string_view part) { return std::copy(part.begin(), part.end(), at); }

char* PutHead(char* at, const Stamp& stamp, std::string_view instanceId, std::string_view caption) {
  at = Put(at, stamp.View());
  at = Put(at, kInstanceMark);
  at = Put(at, instanceId);
  at = Put(at, "\t");
  return Put(at, caption);
}

// The whole line in one buffer, sized before it is filled: on the stack when it is as short as
// the lines of most calls, else on the heap (not cleared first: every byte is written).
class LineText {
 public:
  LineText(const LocalTime& local, std::string_view instanceId, std::string_view caption, std::string_view text,
           bool raw) {
    const Stamp stamp = StampOf(local);
    size_ = HeadSize(stamp, instanceId, caption) + (raw ? 0 : kTextMark.size() + text.size()) + kLineEnd.size();
    if (size_ > sizeof stack_) heap_ = std::make_unique_for_overwrite<char[]>(size_);
    begin_ = heap_ ? heap_.get() : stack_;
    char* at = PutHead(begin_, stamp, instanceId, caption);
    if (!raw) at = Put(Put(at, kTextMark), text);
    Put(at, kLineEnd);
  }
  LineText(const LineText&) = delete;
  LineText& operator=(const LineText&) = delete;

  std::string_view View() const { return {begin_, size_}; }

 private:
  char stack_[512];
  std::unique_ptr<char[]> heap_;
  char* begin_ = nullptr;
  size_t size_ = 0;
};

}  // namespace

TDebugLog::TDebugLog(Clock clock, TDebugLogFolders* folders)
    : clock_(std::move(clock)), folders_(folders != nullptr ? folders : &TDebugLogFolders::Process()) {}

std::string TDebugLog::DebugLogFolder() {
  // The name without its extension, taken as text: a path object would read it in the 8-bit
  // code page on Windows.
  std::string module = halcyra::ModuleFileName(true);
  const size_t dot = module.rfind('.');
  // Only the last extension goes, and a name whose only dot comes first stays whole.
  if (dot != std::string::npos && dot > 0) module.resize(dot);
  return CommonDataFolder() + module + kDebugLogDelimiter;
}

std::string TDebugLog::FileName(const std::string& folder, std::chrono::system_clock::time_point time) {
  return folder + std::string(DayFileName(ToLocal(time).tm).View());
}

void TDebugLog::WriteLine(std::string_view instanceId, std::string_view caption, std::string_view text,
                          bool raw) const {
  const LocalTime local = ToLocal(clock_());
  const LineText line_text(local, instanceId, caption, text, raw);
  Append(local.tm, line_text.View());
}

TDebugLine TDebugLog::BeginLine(std::string_view instanceId, std::string_view caption, size_t textSize) const {
  TDebugLine line;
  line.time_ = clock_();
  const Stamp stamp = StampOf(ToLocal(line.time_));
  const size_t head = HeadSize(stamp, instanceId, caption) + kTextMark.size();
  line.text_.reserve(head + textSize + kLineEnd.size());
  line.text_.resize(head);
  Put(PutHead(line.text_.data(), stamp, instanceId, caption), kTextMark);
  return line;
}

void TDebugLog::WriteLine(TDebugLine& line) const {
  line.text_.append(kLineEnd);
  Append(ToLocal(line.time_).tm, line.text_);
}

void TDebugLog::Append(const std::tm& day, std::string_view line) const {
  const DayName day_name = DayFileName(day);
  const std::string_view name = day_name.View();
  try {
    const auto prepared = folders_->Folder(DayNumber(day));
    AppendDebugLine(prepared->folder, prepared->path, name, line);
  } catch (const DriverError&) {
    // The folder may have been removed or changed since it was prepared: once more from the start.
    folders_->Forget();
    const auto prepared = folders_->Folder(DayNumber(day));
    AppendDebugLine(prepared->folder, prepared->path, name, line);
  }
}

}  // namespace halcyra
