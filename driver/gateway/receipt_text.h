#pragma once
// The text work of receipts: variables between "%" signs and wrapping to the receipt width.
#include <functional>
#include <string>
#include <string_view>

namespace halcyra {

// Copies the line, replacing each "%name%" by variable(name). "%%" gives nothing; a name still
// open at the end of the line is dropped.
std::string ExpandReceiptText(std::string_view line,
                              const std::function<std::string(const std::string&)>& variable);

// Inserts CR LF into every line longer than `width` characters, after the last blank, hyphen or
// tab that still fits; blanks and tabs that would open the next line are dropped. A word longer
// than the width stays whole, text in single or double quotation marks is never broken, and
// existing CR LF pairs end a line. Widths count characters (UTF-8 sequences), not bytes.
std::string WrapReceiptText(std::string_view text, int width);

}  // namespace halcyra
