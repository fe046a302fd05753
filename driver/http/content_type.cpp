/*
 * Decides by table lookup whether a body counts as binary and so stays undecoded; values are
 * compared whole, so an empty one is not binary.
 */
#include "driver/http/content_type.h"

#include <algorithm>
#include <array>

#include "driver/http/text_lines.h"

namespace halcyra {
namespace {

constexpr std::array<std::string_view, 1> kBinaryContentTypes = {"application/octet-stream"};

}  // namespace

bool IsBinaryContentType(std::string_view content_type) {
  return std::any_of(kBinaryContentTypes.begin(), kBinaryContentTypes.end(),
                     [&](std::string_view t) { return EqualsIgnoringAsciiCase(t, content_type); });
}

}  // namespace halcyra
