#include "tools/vesk/growing_buffer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "libvesk/include/vesk.h"
#include "tools/vesk/library_session.h"
#include "tools/vesk/tool_error.h"

namespace vesktool {
namespace {

// Far beyond anything the library writes for the inputs the tool reads; a bound keeps a
// misreported size from growing the buffer forever.
constexpr size_t kMaxBuffer = size_t{1} << 30;

}  // namespace

std::string ProduceWithGrowingBuffer(size_t initial_size, std::initializer_list<int> too_small,
                                     const BufferProducer& produce, std::string_view doing) {
  size_t size = std::clamp<size_t>(initial_size, 64, kMaxBuffer);
  for (;;) {
    std::vector<char> buffer(size, '\0');
    const int result = produce(buffer.data(), static_cast<int>(size));
    const bool retry = std::find(too_small.begin(), too_small.end(), result) != too_small.end();
    if (!retry) {
      Check(result, doing);
      std::string written(buffer.data(), std::min<size_t>(static_cast<size_t>(result), size));
      explicit_bzero(buffer.data(), buffer.size());  // may hold plaintext
      return written;
    }
    explicit_bzero(buffer.data(), buffer.size());
    if (size >= kMaxBuffer) Check(result < 0 ? result : CRYPT_ERR_MEMORY, doing);
    size = std::min(size * 2, kMaxBuffer);
  }
}

}  // namespace vesktool
