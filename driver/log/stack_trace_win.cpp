#include "driver/log/stack_trace.h"

#include <unwind.h>
#include <windows.h>

#include <cstdint>
#include <utility>

#include "driver/log/log.h"

namespace halcyra {

// The system walks the stack by the modules' unwind tables; nothing to load first.
void PrepareStackTrace() {}

#if defined(__i386__)
namespace {

struct FrameCollector {
  std::vector<const void*> frames;
  size_t limit;
};

_Unwind_Reason_Code CollectFrame(_Unwind_Context* context, void* argument) {
  auto& collector = *static_cast<FrameCollector*>(argument);
  if (collector.frames.size() >= collector.limit) return _URC_END_OF_STACK;
  collector.frames.push_back(reinterpret_cast<const void*>(_Unwind_GetIP(context)));
  return _URC_NO_REASON;
}

}  // namespace

// The system's 32-bit walk follows frame pointers, which optimised code does not keep: it skips
// the raising frame. The DWARF tables the modules carry for their exceptions describe every frame.
std::vector<const void*> CaptureStack(int maxFrames) {
  FrameCollector collector{{}, static_cast<size_t>(maxFrames > 0 ? maxFrames : 0)};
  collector.frames.reserve(collector.limit);
  _Unwind_Backtrace(CollectFrame, &collector);
  return std::move(collector.frames);
}
#else
std::vector<const void*> CaptureStack(int maxFrames) {
  // The system takes at most 62 frames at a time.
  std::vector<void*> frames(static_cast<size_t>(maxFrames < 62 ? maxFrames : 62));
  const USHORT count = RtlCaptureStackBackTrace(0, static_cast<DWORD>(frames.size()), frames.data(), nullptr);
  return std::vector<const void*>(frames.begin(), frames.begin() + count);
}
#endif

// The modules carry no symbols the system could read: the offset in the module is what a reader
// looks up in the module's map.
std::string StackFrameLine(const void* address) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  std::string line = "[";
  line.append(HexText(at, 8)).append("]");
  HMODULE module = nullptr;
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCWSTR>(address), &module) &&
      module != nullptr) {
    line.append(" +$").append(HexText(at - reinterpret_cast<uintptr_t>(module), 1));
  }
  return line;
}

}  // namespace halcyra
