#pragma once
// The text work of receipts: variables between "%" signs and wrapping to the receipt width.
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace halcyra {

// Copies the line, replacing each "%name%" by variable(name). "%%" gives nothing; a name still
// open at the end of the line is dropped.
std::string ExpandReceiptText(std::string_view line, const std::function<std::string(const std::string&)>& variable);

// Inserts CR LF into every line longer than `width` characters, after the last blank, hyphen or
// tab that still fits; blanks and tabs that would open the next line are dropped. A word longer
// than the width stays whole, text in single or double quotation marks is never broken, and
// existing CR LF pairs end a line. Widths count characters (UTF-8 sequences), not bytes.
std::string WrapReceiptText(std::string_view text, int width);

// The receipt of a template: for each child element of the root, in order, a `string` gives its
// text expanded and wrapped, then CR LF; a `delimiter` gives CR LF; others are ignored. Raises
// GatewayError "Шаблон не найден" when the document has no root element.
std::string ReceiptFromTemplate(const pugi::xml_document& document, int width,
                                const std::function<std::string(const std::string&)>& variable);

}  // namespace halcyra
