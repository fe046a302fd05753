#pragma once
// Parts of a multipart text body. A delimiter line starts with "--" and does not end with "--";
// part N opens at the N-th delimiter line of the text (from 0), whatever boundary it names. Its
// "Content-Type: " line and a separator line follow; its text runs to the next line starting with
// "--" or the end.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halcyra {

struct MultipartPart {
  std::string content_type;
  std::string text;
};

class MultipartBody {
 public:
  // lines must outlive this object.
  explicit MultipartBody(const std::vector<std::string_view>& lines);

  size_t PartCount() const { return delimiters_.size(); }
  // Throws HttpError when the part's Content-Type line or separator line is missing.
  MultipartPart Part(size_t index) const;

 private:
  const std::vector<std::string_view>& lines_;
  std::vector<size_t> delimiters_;
};

}  // namespace halcyra
