#pragma once
// Calls a libvesk entry point that writes into a caller's buffer, growing the buffer and calling
// again for as long as the result says it was too small.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vesktool {

using BufferProducer = std::function<int(char* output, int output_size)>;

// `too_small` lists the results by which this entry point says the output did not fit (some
// answer 0, others an error code). Returns the bytes the producer reported as written; other
// negative results throw LibraryError(result, doing).
std::string ProduceWithGrowingBuffer(size_t initial_size, std::initializer_list<int> too_small,
                                     const BufferProducer& produce, std::string_view doing);

}  // namespace vesktool
