#pragma once
// How deeply a JSON text nests its arrays and objects, found without parsing it: a parser can
// then be handed only texts whose depth is known to be bounded, with no per-value callback.
#include <string_view>

namespace halcyra {

// False when some point of the text lies inside more than `maxDepth` open arrays and objects.
// Brackets inside strings do not count; like the parser, the count stops at a NUL byte. A malformed text may pass: the
// parser still refuses it, and it never nests deeper than counted here before it stops at the fault.
bool JsonNestingWithin(std::string_view text, int maxDepth);

}  // namespace halcyra
