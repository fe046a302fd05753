#include "driver/support/json_nesting.h"

namespace halcyra {

bool JsonNestingWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    // The parser takes a NUL byte for the end of the text, inside a string as a fault.
    if (c == '\0') break;
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"': in_string = true; break;
      case '[':
      case '{':
        if (++depth > maxDepth) return false;
        break;
      case ']':
      case '}':
        // A closer with nothing open is a fault the parser stops at.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return true;
}

}  // namespace halcyra
