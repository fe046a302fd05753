#pragma once
// An upper bound of the nodes of an XML document, found without parsing it: every start tag,
// comment, processing instruction or declaration opens with "<" not followed by "/", every
// attribute has its "=". The scan runs over every byte of a file tens of megabytes long before
// its parse, so it counts many bytes at a time.
#include <cstddef>
#include <string_view>

namespace halcyra {

size_t XmlNodeBound(std::string_view bytes);

// The same count eight bytes at a time in plain integers: what XmlNodeBound does where the
// processor has no vector compares, kept callable so that every build can check it.
size_t XmlNodeBoundByWords(std::string_view bytes);

}  // namespace halcyra
