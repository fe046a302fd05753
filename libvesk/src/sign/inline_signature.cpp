/*
 * Splits a text with an inline signature into the signed part and its decoded record. The whole
 * input is normalised first, so the markers are sought, and the signature block read, in the
 * normalised copy; that copy is then cut down to the signed text.
 */
#include "libvesk/src/sign/inline_signature.h"

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/vesk_error.h"
#include "libvesk/src/sign/signature.h"

#include <string_view>

namespace vesk {

namespace {

constexpr std::string_view kBeginMarker = "BEGIN SIGNATURE";
constexpr std::string_view kEndMarker = "END SIGNATURE";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

void TrimTrailingBlanksAndBreaks(std::string_view& text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.remove_suffix(1);
}

}  // namespace

// Each run is of one kind, so a blank beside a line break survives: "a \r\n\tb" becomes "a", a
// space, LF, a space and "b".
std::vector<char> NormaliseInlineText(const char* text, size_t length) {
  size_t i = 0;
  while (i < length && (IsBlank(text[i]) || IsLineBreak(text[i]))) ++i;
  std::vector<char> normalised;
  // The extra byte leaves room for the terminator ReadInlineSignature appends.
  normalised.reserve(length - i + 1);
  while (i < length) {
    const char c = text[i];
    if (IsBlank(c) || IsLineBreak(c)) {
      const bool blank = IsBlank(c);
      while (i < length && (blank ? IsBlank(text[i]) : IsLineBreak(text[i]))) ++i;
      normalised.push_back(blank ? ' ' : '\n');
    } else {
      normalised.push_back(c);
      ++i;
    }
  }
  while (!normalised.empty() && (normalised.back() == ' ' || normalised.back() == '\n')) {
    normalised.pop_back();
  }
  return normalised;
}

InlineSignature ReadInlineSignature(const char* text, size_t length) {
  InlineSignature result;
  result.text = NormaliseInlineText(text, length);
  const std::string_view whole(result.text.data(), result.text.size());

  const size_t begin = whole.find(kBeginMarker);
  if (begin == std::string_view::npos) throw VeskError(CRYPT_ERR_FORMAT);
  std::string_view signedText = whole.substr(0, begin);
  TrimTrailingBlanksAndBreaks(signedText);

  size_t signatureStart = begin + kBeginMarker.size();
  while (signatureStart < whole.size() && IsLineBreak(whole[signatureStart])) ++signatureStart;
  const size_t end = whole.find(kEndMarker, signatureStart);
  if (end == std::string_view::npos) throw VeskError(CRYPT_ERR_FORMAT);

  // The block and signedText are views into result.text, so the block must be read and the length
  // taken before the resize below cuts the buffer.
  ReadSignatureBlock(whole.data() + signatureStart, end - signatureStart, result.record);

  result.textLength = signedText.size();
  result.text.resize(result.textLength);
  result.text.push_back('\0');
  return result;
}

}  // namespace vesk
