#pragma once
// Reduction of a customer's value by a field mask and its rearrangement by a field format.
// Positions count characters (UTF-8 sequences), not bytes.
#include <string>
#include <string_view>

namespace halcyra {

// Keeps the value's characters that stand under an "X" (or "*") of the mask; the walk stops at
// the end of the mask or of the value, whichever comes first.
std::string ApplyMask(std::string_view value, std::string_view mask);

// Copies the format, replacing each "[n]" by the value's n-th character (from 1). An unclosed
// placeholder at the end is dropped. Raises FieldFormatError for an index that is not an integer
// or names no character of the value.
std::string ApplyFormat(std::string_view value, std::string_view format);

}  // namespace halcyra
