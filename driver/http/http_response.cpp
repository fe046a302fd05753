#include "driver/http/http_response.h"

#include <charconv>
#include <string>

#include "driver/http/content_type.h"
#include "driver/http/http_error.h"
#include "driver/http/multipart.h"
#include "driver/http/text_lines.h"
#include "driver/support/json_nesting.h"

namespace halcyra {
namespace {

// Messages nest through multipart parts and application/http bodies; the bound keeps a hostile
// answer from exhausting the stack.
constexpr int kMaxNesting = 32;
// JSON deeper than this is refused: serialising and copying a value recurse.
constexpr int kMaxJsonDepth = 512;

int32_t StatusCodeOf(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int32_t code = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), code);
  return (ec == std::errc() && end == text.data() + text.size() && !text.empty()) ? code : 1;
}

// The depth is counted before a plain parse: a depth check through the parser's callback costs
// the square of the value's size.
nlohmann::json ParseJsonText(const std::string& text) {
  if (!JsonNestingWithin(text, kMaxJsonDepth)) {
    throw HttpError("Вложенность JSON глубже " + std::to_string(kMaxJsonDepth) + " уровней");
  }
  return nlohmann::json::parse(text);
}

}  // namespace

THttpResponse::THttpResponse() { Clear(); }

void THttpResponse::Clear() {
  FStatusCode = -1;
  FStatusMessage.clear();
  FJsonBody.reset();
  FIncludedResponses.clear();
  FHeaders.Clear();
  FStreamBody.clear();
}

void THttpResponse::FromString(std::string_view StringData) { FromStringAt(StringData, 0); }

void THttpResponse::ParseBody() { ParseBodyAt(0); }

void THttpResponse::FromStringAt(std::string_view text, int depth) {
  // A body of type application/http is one whole message that replaces this one. Such layers are
  // read in a loop, each from the body of the one before, so that a deep answer holds two texts
  // at a time rather than one per layer.
  std::string outer;
  for (;; ++depth) {
    if (depth > kMaxNesting) throw HttpError(kBadServerAnswer);
    if (text.empty()) return;
    ReadMessage(text);
    if (FStringBody.empty() || !ContentType().starts_with(kApplicationHttp)) break;
    outer = std::move(FStringBody);
    FStringBody.clear();
    text = outer;
  }
  ParseBodyAt(depth);
}

void THttpResponse::ReadMessage(std::string_view text) {
  FStringBody.clear();
  LineReader lines(text);
  std::string_view status_line;
  lines.Next(status_line);
  size_t first_space = status_line.find(' ');
  size_t second_space = first_space == std::string_view::npos ? first_space : status_line.find(' ', first_space + 1);
  if (second_space == std::string_view::npos) throw HttpError(kBadServerAnswer);
  FStatusCode = StatusCodeOf(status_line.substr(first_space + 1, second_space - first_space - 1));
  FStatusMessage = status_line.substr(second_space + 1);

  std::string_view line;
  while (lines.Next(line) && !line.empty()) {
    size_t colon = line.find(": ");
    if (colon != std::string_view::npos) FHeaders.Set(line.substr(0, colon), line.substr(colon + 2));
  }
  FStringBody.reserve(lines.Rest().size());
  AppendLines(FStringBody, lines.Rest());
}

void THttpResponse::ParseBodyAt(int depth) {
  if (FStringBody.empty()) return;
  std::string content_type = ContentType();
  if (content_type.starts_with(kMultipartMixed)) {
    ParseMultipartBody(depth);
  } else if (content_type.starts_with(kApplicationHttp)) {
    std::string message = std::move(FStringBody);
    FStringBody.clear();
    FromStringAt(message, depth + 1);
  } else if (content_type.starts_with(kApplicationJson)) {
    ParseJsonBody();
  }
}

void THttpResponse::ParseMultipartBody(int depth) {
  MultipartBody body(FStringBody);
  for (size_t i = 0; i < body.PartCount(); ++i) {
    MultipartPart part = body.Part(i);
    if (!part.content_type.starts_with(kHttpResponsePart)) continue;
    // The part is read where it stands in the body: its lines are those of the joined text.
    auto included = std::make_unique<THttpResponse>();
    included->FromStringAt(part.raw_text, depth + 1);
    FIncludedResponses.push_back(std::move(included));
  }
}

void THttpResponse::ParseJsonBody() {
  try {
    FJsonBody = ParseJsonText(FStringBody);
  } catch (const std::exception& e) {
    throw HttpError(std::string(kBadServerAnswer) + std::string(kCrLf) + e.what());
  }
}

bool THttpResponse::GetPart(int PartNum, std::string& PartContentType, std::string& PartText) const {
  PartContentType.clear();
  PartText.clear();
  MultipartBody body(FStringBody);
  if (PartNum < 0 || static_cast<size_t>(PartNum) >= body.PartCount()) return false;
  MultipartPart part = body.Part(static_cast<size_t>(PartNum));
  PartContentType = std::move(part.content_type);
  PartText = part.Text();
  return true;
}

std::string THttpResponse::ToString() const { return HeadersText() + std::string(kCrLf) + FStringBody; }

}  // namespace halcyra
