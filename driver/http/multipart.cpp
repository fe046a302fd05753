#include "driver/http/multipart.h"

#include "driver/http/http_error.h"
#include "driver/http/text_lines.h"

namespace halcyra {
namespace {

constexpr std::string_view kDash = "--";
constexpr std::string_view kContentTypeLine = "Content-Type: ";

bool IsDelimiter(std::string_view line) { return line.starts_with(kDash) && !line.ends_with(kDash); }

}  // namespace

std::string MultipartPart::Text() const {
  std::string text;
  AppendLines(text, raw_text);
  return text;
}

MultipartBody::MultipartBody(std::string_view text) : text_(text) {
  LineReader reader(text_);
  for (std::string_view line; reader.Next(line);) {
    if (IsDelimiter(line)) parts_.push_back(reader.Position());
  }
}

MultipartPart MultipartBody::Part(size_t index) const {
  // at throws std::out_of_range for an index not below PartCount.
  LineReader reader(text_, parts_.at(index));
  std::string_view line;
  if (!reader.Next(line) || !line.starts_with(kContentTypeLine)) throw HttpError(kBadServerAnswer);
  MultipartPart part;
  part.content_type = line.substr(line.find(": ") + 2);
  if (!reader.Next(line)) throw HttpError(kBadServerAnswer);  // the blank separator line
  // Empty lines before the first text line are not part of it, as when the lines are joined.
  size_t start = std::string_view::npos;
  // For "\r\nA\r\nB\r\n--b" the text lines give start 2 and end 6, so raw_text is "A\r\nB" without
  // its last break.
  size_t end = 0;
  while (reader.Next(line) && !line.starts_with(kDash)) {
    size_t offset = static_cast<size_t>(line.data() - text_.data());
    if (start == std::string_view::npos && !line.empty()) start = offset;
    end = offset + line.size();
  }
  if (start != std::string_view::npos) part.raw_text = text_.substr(start, end - start);
  return part;
}

}  // namespace halcyra
