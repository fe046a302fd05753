#pragma once
// Reduction of a customer's value by a field mask and its rearrangement by a field format.
// Positions count characters (UTF-8 sequences), not bytes.
#include <optional>
#include <string>
#include <string_view>

namespace halcyra {

// Keeps the value's characters that stand under an "X" (or "*") of the mask; the walk stops at
// the end of the mask or of the value, whichever comes first.
std::string ApplyMask(std::string_view value, std::string_view mask);

// The value reduced by the mask without ever picking characters out of a value in another
// layout: a value laid out as the mask (every decoration character in its place) gives what
// ApplyMask gives; a value of exactly as many characters as the mask has positions, holding none
// of its marks (decoration other than ASCII letters and digits), is already reduced and stays as
// it is; an empty value stays empty. nullopt for anything else.
std::optional<std::string> MaskedValue(std::string_view value, std::string_view mask);

// Copies the format, replacing each "[n]" by the value's n-th character (from 1). An unclosed
// placeholder at the end is dropped. Raises FieldFormatError for an index that is not an integer
// or names no character of the value.
std::string ApplyFormat(std::string_view value, std::string_view format);

}  // namespace halcyra
