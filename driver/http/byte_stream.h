#pragma once
// The bytes of a body as they go on the wire.
#include <cstdint>
#include <vector>

namespace halcyra {

using ByteStream = std::vector<std::uint8_t>;

}  // namespace halcyra
