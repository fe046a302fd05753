/*
 * Reduces the white space of a text to the form that is signed, then puts the signature block
 * below that same form.
 */
#include "tools/vesk/inline_signature.h"

namespace vesktool {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

std::string NormaliseForInlineSignature(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && (IsSpace(text[start]) || IsLineEnd(text[start]))) ++start;
  std::string normal;
  normal.reserve(text.size() - start);
  for (size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    // Each kind of run collapses by itself: "a \t b\r\n\r\nc " becomes "a b\nc", but a space
    // before a line break stays.
    if (IsSpace(c)) {
      if (i == start || !IsSpace(text[i - 1])) normal += ' ';
    } else if (IsLineEnd(c)) {
      if (i == start || !IsLineEnd(text[i - 1])) normal += '\n';
    } else {
      normal += c;
    }
  }
  while (!normal.empty() && (normal.back() == ' ' || normal.back() == '\n')) normal.pop_back();
  return normal;
}

std::string AppendInlineSignature(std::string_view normalised, std::string_view signature_block) {
  std::string signed_text(normalised);
  signed_text += "\nBEGIN SIGNATURE\n";
  signed_text += signature_block;
  // The end marker must start a line of its own.
  if (!signature_block.ends_with('\n')) signed_text += '\n';
  signed_text += "END SIGNATURE\n";
  return signed_text;
}

}  // namespace vesktool
