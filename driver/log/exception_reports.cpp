#include "driver/log/exception_reports.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>

#include "driver/log/base_log.h"
#include "driver/log/date_formats.h"
#include "driver/log/log_clock.h"
#include "driver/log/stack_trace.h"
#include "driver/support/module_info.h"

namespace halcyra {
namespace {

constexpr int kMaxFrames = 64;

std::atomic<bool> tracking{false};
thread_local bool reporting = false;

// The last component of a qualified class name.
std::string ShortClassName(const std::string& name) {
  const size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string Message(void* object, const std::type_info* type, const std::string& className) {
  void* adjusted = object;
  // Can a handler of std::exception catch it? Then it has a message.
  if (object != nullptr && typeid(std::exception).__do_catch(type, &adjusted, 1))
    return static_cast<const std::exception*>(adjusted)->what();
  return "Exception of class " + className;
}

[[gnu::noinline]] void ReportThrow(void* object, std::type_info* type, const void* address) noexcept {
  // Not while the log itself runs on this thread, and never a report of a report.
  if (!tracking.load(std::memory_order_acquire) || reporting || InsideLog()) return;
  reporting = true;
  ReportException(object, type, address);
  reporting = false;
}

}  // namespace

std::string DemangledName(const char* name) {
  if (name == nullptr) return {};
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

void StartExceptionTracking() {
  PrepareStackTrace();
  tracking.store(true, std::memory_order_release);
}

void StopExceptionTracking() { tracking.store(false, std::memory_order_release); }

bool ExceptionTrackingActive() { return tracking.load(std::memory_order_acquire); }

bool ExceptionClassIgnored(const std::string& className) {
  return ShortClassName(className) == "EIdConnClosedGracefully";
}

void ReportException(void* object, const std::type_info* type, const void* address) noexcept {
  try {
    const std::string className = type != nullptr ? DemangledName(type->name()) : std::string();
    if (ExceptionClassIgnored(className)) return;

    const std::vector<const void*> frames = CaptureStack(kMaxFrames);
    // The trace starts at the throwing code: skip the frames of the report itself.
    size_t first = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
      if (frames[i] == address) {
        first = i;
        break;
      }
    }

    const LogDateFormats formats = GetLogDateFormats();
    const LocalDateTime now = LogNow();
    // Appended piece by piece: GCC 12 warns wrongly about "literal" + std::string at -O3.
    std::string text = FormatLogDateTime(formats.shortDate, now);
    const auto line = [&text](const std::string& piece) {
      text.append("\r\n");
      text.append(piece);
    };
    text.append(" ").append(FormatLogDateTime(formats.longTime, now));
    line(ModuleFileName(true));
    line(ModuleVersionText());
    line(std::string("MainThredId=$").append(HexText(MainThreadId(), 8)));
    line(std::string("CurrentThredId=$").append(HexText(CurrentThreadId(), 8)));
    line(Message(object, type, className));
    line(std::string("Address=").append(HexText(reinterpret_cast<uintptr_t>(address), 8)));
    for (size_t i = first; i < frames.size(); ++i) line(StackFrameLine(frames[i]));
    LogMessage("EDS: ", text);
  } catch (...) {
    // A report that cannot be made is dropped; the exception goes on as raised.
  }
}

}  // namespace halcyra

// The module's calls of the C++ throw entry land here (linker option --wrap=__cxa_throw).
extern "C" [[noreturn]] void __real___cxa_throw(void* object, std::type_info* type, void (*destroy)(void*));

extern "C" [[noreturn]] void __wrap___cxa_throw(void* object, std::type_info* type, void (*destroy)(void*)) {
  halcyra::ReportThrow(object, type, __builtin_return_address(0));
  __real___cxa_throw(object, type, destroy);
}
