#include "driver/gateway/receipt_text.h"

#include <vector>

#include "driver/gateway/gateway_texts.h"

namespace halcyra {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool IsBreakChar(char c) { return c == ' ' || c == '-' || c == '\t'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsQuote(char c) { return c == '\'' || c == '"'; }

// One line without CR LF, appended to `out` wrapped.
void WrapLine(std::string_view line, size_t width, std::string& out) {
  // Byte offset of every character, then the end.
  // A stray continuation byte (at the start, or after an ASCII byte) counts as a character of
  // its own, so malformed text is kept whole and a dropped blank never takes one with it.
  std::vector<size_t> starts;
  for (size_t i = 0; i < line.size(); ++i) {
    if (i == 0 || !IsContinuation(line[i]) || static_cast<unsigned char>(line[i - 1]) < 0x80) {
      starts.push_back(i);
    }
  }
  const size_t count = starts.size();
  starts.push_back(line.size());
  auto text = [&](size_t from, size_t to) {  // characters [from, to)
    return line.substr(starts[from], starts[to] - starts[from]);
  };

  size_t line_start = 0;          // first character of the current output line
  size_t break_after = SIZE_MAX;  // last break character of the current line outside quotes
  char quote = 0;
  bool skipping = false;  // dropping blanks that would open a continuation line
  for (size_t i = 0; i < count; ++i) {
    char c = line[starts[i]];
    if (skipping) {
      if (IsBlank(c)) {
        line_start = i + 1;
        continue;
      }
      skipping = false;
    }
    // The character would be the (width + 1)-th of the line: break after the last break
    // character that fits. Every candidate lies in [line_start, i), so the rest fits.
    if (i - line_start + 1 > width && break_after != SIZE_MAX) {
      out += text(line_start, break_after + 1);
      out += "\r\n";
      line_start = break_after + 1;
      break_after = SIZE_MAX;
      while (line_start < i && IsBlank(line[starts[line_start]])) ++line_start;
      if (line_start == i && IsBlank(c) && quote == 0) {
        line_start = i + 1;
        skipping = true;
        continue;
      }
    }
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (IsQuote(c)) {
      quote = c;
    } else if (IsBreakChar(c) && (i - line_start + 1 <= width || break_after == SIZE_MAX)) {
      // Past the width only when the line has no break yet: an overlong word or quotation
      // ends its line at the first chance.
      break_after = i;
    }
  }
  if (line_start < count) out += text(line_start, count);
}

}  // namespace

std::string ExpandReceiptText(std::string_view line, const std::function<std::string(const std::string&)>& variable) {
  std::string result;
  size_t pos = 0;
  while (pos < line.size()) {
    size_t open = line.find('%', pos);
    if (open == std::string_view::npos) {
      result.append(line.substr(pos));
      break;
    }
    result.append(line.substr(pos, open - pos));
    size_t close = line.find('%', open + 1);
    if (close == std::string_view::npos) break;  // an unclosed name is dropped
    std::string name(line.substr(open + 1, close - open - 1));
    if (!name.empty()) result += variable(name);
    pos = close + 1;
  }
  return result;
}

std::string WrapReceiptText(std::string_view text, int width) {
  if (width <= 0) return std::string(text);
  auto limit = static_cast<size_t>(width);
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t end = text.find("\r\n", pos);
    WrapLine(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos), limit, out);
    if (end == std::string_view::npos) break;
    out += "\r\n";
    pos = end + 2;
  }
  return out;
}

std::string ReceiptFromTemplate(const pugi::xml_document& document, int width,
                                const std::function<std::string(const std::string&)>& variable) {
  pugi::xml_node root = document.document_element();
  if (!root) throw GatewayError(kTemplateNotFoundText);
  std::string receipt;
  for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    std::string_view name = child.name();
    if (name == "string") {
      receipt += WrapReceiptText(ExpandReceiptText(child.text().get(), variable), width);
      receipt += "\r\n";
    } else if (name == "delimiter") {
      receipt += "\r\n";
    }
  }
  return receipt;
}

}  // namespace halcyra
