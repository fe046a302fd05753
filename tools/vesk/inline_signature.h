#pragma once
// The inline form of a signed text: the text, then the signature block between
// "BEGIN SIGNATURE" and "END SIGNATURE" lines. Verifiers normalise white space before checking,
// so the text is signed in that normal form.
#include <string>
#include <string_view>

namespace vesktool {

// Runs of spaces and tabs become one space, runs of CR and LF one LF; white space at the start
// and spaces and LFs at the end are removed.
std::string NormaliseForInlineSignature(std::string_view text);

// `normalised` followed by the signature block in its markers.
std::string AppendInlineSignature(std::string_view normalised, std::string_view signature_block);

}  // namespace vesktool
