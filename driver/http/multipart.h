#pragma once
// Parts of a multipart text body. A delimiter line starts with "--" and does not end with "--";
// part N opens at the N-th delimiter line of the text (from 0), whatever boundary it names. Its
// "Content-Type: " line and a separator line follow; its text runs to the next line starting with
// "--" or the end.
#include <string>
#include <string_view>
#include <vector>

namespace halcyra {

struct MultipartPart {
  std::string content_type;
  // The part's lines as they stand in the body, breaks included, the last line's break not.
  std::string_view raw_text;
  // The part's lines joined with CR LF.
  std::string Text() const;
};

class MultipartBody {
 public:
  // text must outlive this object and the parts it gives.
  explicit MultipartBody(std::string_view text);

  size_t PartCount() const { return parts_.size(); }
  // Throws HttpError when the part's Content-Type line or separator line is missing.
  MultipartPart Part(size_t index) const;

 private:
  std::string_view text_;
  std::vector<size_t> parts_;  // where the line after each delimiter line starts
};

}  // namespace halcyra
