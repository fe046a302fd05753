#include "driver/log/stack_trace.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <cstdint>

#include "driver/log/log.h"

namespace halcyra {

void PrepareStackTrace() {
  // The first stack walk loads the unwinder.
  void* frames[2];
  ::backtrace(frames, 2);
}

std::vector<const void*> CaptureStack(int maxFrames) {
  std::vector<void*> frames(static_cast<size_t>(maxFrames));
  const int count = ::backtrace(frames.data(), maxFrames);
  return std::vector<const void*>(frames.begin(), frames.begin() + (count > 0 ? count : 0));
}

std::string StackFrameLine(const void* address) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  std::string line = "[";
  line.append(HexText(at, 8)).append("]");
  Dl_info info{};
  if (::dladdr(address, &info) == 0) return line;
  if (info.dli_fbase != nullptr)
    line.append(" +$").append(HexText(at - reinterpret_cast<uintptr_t>(info.dli_fbase), 1));
  if (info.dli_sname != nullptr && info.dli_saddr != nullptr) {
    line.append(" ").append(DemangledName(info.dli_sname));
    line.append("+$").append(HexText(at - reinterpret_cast<uintptr_t>(info.dli_saddr), 1));
  }
  return line;
}

}  // namespace halcyra
