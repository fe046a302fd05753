#include "driver/http/multipart.h"

#include "driver/http/http_error.h"
#include "driver/http/text_lines.h"

namespace halcyra {
namespace {

constexpr std::string_view kDash = "--";
constexpr std::string_view kContentTypeLine = "Content-Type: ";

bool IsDelimiter(std::string_view line) {
  return line.starts_with(kDash) && !line.ends_with(kDash);
}

}  // namespace

MultipartBody::MultipartBody(const std::vector<std::string_view>& lines) : lines_(lines) {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (IsDelimiter(lines_[i])) delimiters_.push_back(i);
  }
}

MultipartPart MultipartBody::Part(size_t index) const {
  size_t line = delimiters_.at(index) + 1;
  if (line >= lines_.size() || !lines_[line].starts_with(kContentTypeLine)) {
    throw HttpError(kBadServerAnswer);
  }
  MultipartPart part;
  part.content_type = lines_[line].substr(lines_[line].find(": ") + 2);
  line += 2;  // the Content-Type line and the blank separator line
  if (line > lines_.size()) throw HttpError(kBadServerAnswer);
  for (; line < lines_.size() && !lines_[line].starts_with(kDash); ++line) {
    AppendLine(part.text, lines_[line]);
  }
  return part;
}

}  // namespace halcyra
