/*
 * Raw reply texts go into THttpResponse through FromString, and the tests then read back the
 * status, headers, text body, JSON body and included responses it stored. The parse takes the
 * status line first, then header lines, then the body, and the Content-Type decides whether that
 * body is also read as JSON, as multipart parts or as another HTTP message. Tests of a single
 * stage skip FromString: they set the header and body by hand and call ParseBody or GetPart.
 * Malformed input has to surface as an HttpError whose text begins with kBadServerAnswer, and what
 * was stored before the failure stays in the object.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver/http/content_type.h"
#include "driver/http/http_error.h"
#include "driver/http/http_response.h"
#include "driver/http/text_lines.h"
#include "tests/support/case_name.h"

namespace halcyra {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Turns a parse into a comparable text. A parse that succeeds gives "(no failure)", so an expected
// error that does not come shows up as a mismatch. Exceptions other than HttpError pass through
// and fail the test. The response is the caller's, so its state after the failure can still be
// checked.
std::string FailureText(THttpResponse& response, const std::string& text) {
  try {
    response.FromString(text);
  } catch (const HttpError& e) {
    return e.what();
  }
  return "(no failure)";
}

struct StatusLineCase {
  const char* line;
  int32_t code;
  const char* message;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const StatusLineCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.line)); }

class StatusLine : public ::testing::TestWithParam<StatusLineCase> {};

TEST_P(StatusLine, GivesCodeAndReasonPhrase) {
  THttpResponse response;
  response.FromString(std::string(GetParam().line) + "\r\n\r\n");
  EXPECT_EQ(response.StatusCode(), GetParam().code);
  EXPECT_EQ(response.StatusMessage(), GetParam().message);
}

// The code is what stands between the first and second blank, and the phrase is everything after.
// A code that is no number, or does not fit int32_t such as 99999999999, becomes 1 instead of a
// failure. With two blanks after the version the code is empty, so it is also 1 and the phrase is
// "200 OK".
INSTANTIATE_TEST_SUITE_P(Table, StatusLine,
                         ::testing::Values(StatusLineCase{"HTTP/1.1 200 OK", 200, "OK"},
                                           StatusLineCase{"HTTP/1.1 404 Not Found", 404, "Not Found"},
                                           StatusLineCase{"HTTP/1.1 abc Strange", 1, "Strange"},
                                           StatusLineCase{"HTTP/1.1 200 ", 200, ""},
                                           StatusLineCase{"HTTP/1.1  200 OK", 1, "200 OK"},
                                           StatusLineCase{"HTTP/1.1 99999999999 Big", 1, "Big"}));

// The second blank is required even when no phrase follows: "HTTP/1.1 200 " in the table above
// parses, the same line without its trailing blank does not. "\r\n" is an empty status line, which
// fails, unlike an entirely empty text.
TEST(StatusLineFailure, WithoutSecondBlankIsBadAnswer) {
  for (const char* text : {"HTTP/1.1 200", "HTTP/1.1", "\r\n", "garbage"}) {
    THttpResponse response;
    EXPECT_EQ(FailureText(response, text), kBadServerAnswer) << text;
  }
}

// An empty text is no failure and resets nothing. The status is still -1, the value of a response
// that has parsed nothing.
TEST(FromString, EmptyTextChangesNothing) {
  THttpResponse response;
  response.SetStringBody("kept");
  response.SetHeader("A", "1");
  response.FromString("");
  EXPECT_EQ(response.StatusCode(), -1);
  EXPECT_EQ(response.StringBody(), "kept");
  EXPECT_EQ(response.GetHeader("A"), "1");
}

// A header line counts only with a colon and a blank after it, and the first such pair splits it,
// so "Value: has: colon" keeps "has: colon". A repeated name, letter case aside, replaces the
// value but keeps the first spelling and place: "Twice: second". Headers set before the parse stay
// and come first.
TEST(FromString, HeaderLines) {
  THttpResponse response;
  response.SetHeader("Earlier", "stays");
  response.FromString(
      "HTTP/1.1 200 OK\r\n"
      "NoBlank:skipped\r\n"
      "No colon at all\r\n"
      "Twice: first\r\n"
      "twice: second\r\n"
      "Value: has: colon\r\n"
      "\r\n");
  EXPECT_EQ(response.GetHeader("NoBlank"), "");
  EXPECT_EQ(response.GetHeader("TWICE"), "second");
  EXPECT_EQ(response.GetHeader("Value"), "has: colon");
  EXPECT_EQ(response.GetHeader("Earlier"), "stays");
  EXPECT_EQ(response.HeadersText(), "Earlier: stays\r\nTwice: second\r\nValue: has: colon\r\n");
}

struct BodyCase {
  const char* name;
  const char* text;
  const char* body;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

class Body : public ::testing::TestWithParam<BodyCase> {};

TEST_P(Body, KeepsLinesWithoutLeadingEmptyOnesOrFinalBreak) {
  THttpResponse response;
  // The old body is there to be replaced: the NoBody and EmptyBody cases expect "", so a reply
  // without a body must still wipe it.
  response.SetStringBody("stale");
  response.FromString(GetParam().text);
  EXPECT_EQ(response.StringBody(), GetParam().body);
}

// In LeadingEmptyLines the first empty line ends the headers, the next two are dropped and "line"
// loses its break. In BareBreaks a lone CR and a lone LF each end a line, and the join writes CRLF
// between lines, so "a\rb\n" becomes "a\r\nb".
INSTANTIATE_TEST_SUITE_P(
    Table, Body,
    ::testing::Values(BodyCase{"LeadingEmptyLines", "HTTP/1.1 200 OK\r\n\r\n\r\n\r\nline\r\n", "line"},
                      BodyCase{"InnerEmptyLineKept", "HTTP/1.1 200 OK\r\n\r\na\r\n\r\nb", "a\r\n\r\nb"},
                      BodyCase{"BareBreaks", "HTTP/1.1 200 OK\n\na\rb\n", "a\r\nb"},
                      BodyCase{"NoBody", "HTTP/1.1 200 OK\r\nA: b\r\n", ""},
                      BodyCase{"EmptyBody", "HTTP/1.1 200 OK\r\n\r\n", ""}),
    halcyra::test::ByCaseName());

TEST(TextLines, BlockAppendIsTheLineByLineJoin) {
  for (std::string_view start : {"", "x"}) {
    for (std::string_view lines : {"", "\r\n", "\r\n\r\n", "a", "a\r\n", "a\r\n\r\n", "\r\n\r\na\r\nb",
                                   "a\r\n\r\nb\r\n", "a\nb", "a\rb\r", "a\r\r\nb", "a\n\rb", "\n", "\r"}) {
      // The line-by-line join is the reference, so AppendLines may be made faster but must give
      // the same bytes for mixed, doubled and missing breaks, on an empty and a non-empty start.
      std::string expected(start);
      for (std::string_view line : SplitLines(lines)) AppendLine(expected, line);
      std::string joined(start);
      AppendLines(joined, lines);
      EXPECT_EQ(joined, expected) << "start '" << start << "', lines '" << lines << "'";
    }
  }
}

// The plain text part sits between the two HTTP parts on purpose, so that a part's index and an
// included response's index differ.
constexpr const char* kBatch =
    "HTTP/1.1 200 OK\r\n"
    "Content-Type: multipart/mixed; boundary=b1\r\n"
    "\r\n"
    "--b1\r\n"
    "Content-Type: application/http; msgtype=response\r\n"
    "\r\n"
    "HTTP/1.1 201 Created\r\n"
    "Location: /one\r\n"
    "\r\n"
    "first\r\n"
    "--b1\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "not a response\r\n"
    "--b1\r\n"
    "Content-Type: application/http; msgtype=response\r\n"
    "\r\n"
    "HTTP/1.1 404 Not Found\r\n"
    "Content-Type: application/json\r\n"
    "\r\n"
    "{\"error\": 7}\r\n"
    "--b1--\r\n";

// Only the application/http parts are included, so part 2 becomes included response 1. Each is
// parsed as a full reply of its own, down to the JSON body of the 404.
TEST(Multipart, ResponsePartsBecomeIncludedResponses) {
  THttpResponse response;
  response.FromString(kBatch);
  ASSERT_EQ(response.IncludedResponses().size(), 2u);
  const THttpResponse& first = *response.IncludedResponses()[0];
  EXPECT_EQ(first.StatusCode(), 201);
  EXPECT_EQ(first.GetHeader("Location"), "/one");
  EXPECT_EQ(first.StringBody(), "first");
  const THttpResponse& second = *response.IncludedResponses()[1];
  EXPECT_EQ(second.StatusMessage(), "Not Found");
  ASSERT_TRUE(second.JsonBody());
  EXPECT_EQ((*second.JsonBody())["error"], 7);
}

// Indexes start at 0 and count parts of every type. A miss must also empty both outputs, which
// still hold part 2 from the call before; otherwise a caller could take old text for a new part.
TEST(Multipart, GetPartWalksDelimitersAndClosingOneOpensNothing) {
  THttpResponse response;
  response.FromString(kBatch);
  std::string type, text;
  ASSERT_TRUE(response.GetPart(1, type, text));
  EXPECT_EQ(type, "text/plain");
  EXPECT_EQ(text, "not a response");
  EXPECT_TRUE(response.GetPart(2, type, text));
  EXPECT_FALSE(response.GetPart(3, type, text));
  EXPECT_EQ(type, "");
  EXPECT_EQ(text, "");
  EXPECT_FALSE(response.GetPart(-1, type, text));
}

// No header names a boundary here, so the delimiter comes from the body's own first line. The part
// has a type line and an empty line but no content, and still counts as found, with empty text.
TEST(Multipart, PartWithoutContentLinesStillCounts) {
  THttpResponse response;
  response.SetStringBody("--x\r\nContent-Type: a\r\n\r\n--x--");
  std::string type, text;
  EXPECT_TRUE(response.GetPart(0, type, text));
  EXPECT_EQ(type, "a");
  EXPECT_EQ(text, "");
}

class BrokenPart : public ::testing::TestWithParam<const char*> {};

TEST_P(BrokenPart, IsBadAnswer) {
  THttpResponse response;
  std::string text = std::string("HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed\r\n\r\n") + GetParam();
  EXPECT_EQ(FailureText(response, text), kBadServerAnswer);
}

// After a delimiter there must be a line starting exactly with "Content-Type: ", and at least one
// more line after it. Unlike the reply's own headers, this name is compared with letter case.
INSTANTIATE_TEST_SUITE_P(Table, BrokenPart,
                         ::testing::Values("--b",                             // delimiter is last
                                           "--b\r\nContent-Type:x\r\n",       // no blank after ':'
                                           "--b\r\ncontent-type: x\r\n\r\n",  // letter case
                                           "--b\r\nContent-Type: x"));        // type line is last

// The inner message is read into the same object. Its Content-Type replaces the outer one, which
// is why the body ends up parsed as JSON, while outer headers it does not repeat remain.
TEST(NestedHttp, InnerMessageReplacesStatusAndBodyOverOuterHeaders) {
  THttpResponse response;
  response.FromString(
      "HTTP/1.1 200 OK\r\n"
      "Content-Type: application/http\r\n"
      "Outer: 1\r\n"
      "\r\n"
      "HTTP/1.1 202 Accepted\r\n"
      "Content-Type: application/json\r\n"
      "\r\n"
      "[1, 2]");
  EXPECT_EQ(response.StatusCode(), 202);
  EXPECT_EQ(response.StatusMessage(), "Accepted");
  EXPECT_EQ(response.GetHeader("Outer"), "1");
  EXPECT_EQ(response.StringBody(), "[1, 2]");
  ASSERT_TRUE(response.JsonBody());
  EXPECT_EQ(response.JsonBody()->size(), 2u);
}

// The budget test needs 31 layers to parse; 5000 must hit the nesting limit and end as an ordinary
// HttpError.
TEST(NestedHttp, EndlessNestingIsBadAnswerNotACrash) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "HTTP/1.1 200 OK\r\nContent-Type: application/http\r\n\r\n";
  text += "HTTP/1.1 200 OK\r\n\r\nend";
  THttpResponse response;
  EXPECT_EQ(FailureText(response, text), kBadServerAnswer);
}

TEST(Json, BadJsonGivesParserMessageAfterBadAnswer) {
  THttpResponse response;
  std::string text =
      FailureText(response, "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n\r\n{\"a\":");
  EXPECT_THAT(text, StartsWith(std::string(kBadServerAnswer) + "\r\n"));
  // Two is the length of the CRLF. The check asks for some parser message after it without tying
  // the test to the JSON library's wording.
  EXPECT_GT(text.size(), std::string(kBadServerAnswer).size() + 2);
  EXPECT_EQ(response.StatusCode(), 200);  // what was set before the failure stays
}

// The text is valid JSON, so only its depth can be the reason for the refusal.
TEST(Json, TooDeepJsonIsRefused) {
  THttpResponse response;
  response.SetHeader("Content-Type", "application/json");
  response.SetStringBody(std::string(1000, '[') + std::string(1000, ']'));
  EXPECT_THROW(response.ParseBody(), HttpError);
}

// The body would not parse as JSON, so the lack of an exception shows that the parser was not
// called.
TEST(Json, ContentTypeIsComparedWithLetterCase) {
  THttpResponse response;
  response.FromString("HTTP/1.1 200 OK\r\nContent-Type: Application/JSON\r\n\r\nnot json");
  EXPECT_FALSE(response.JsonBody());
  EXPECT_EQ(response.StringBody(), "not json");
}

// The status line is left out, so this text is not input for FromString: its first line "A: 1" has
// no second blank.
TEST(ResponseText, IsHeadersEmptyLineAndBody) {
  THttpResponse response;
  response.FromString("HTTP/1.1 200 OK\r\nA: 1\r\n\r\nbody");
  EXPECT_EQ(response.ToString(), "A: 1\r\n\r\nbody");
}

TEST(ResponseClear, ResetsAllButTextBody) {
  THttpResponse response;
  response.FromString(kBatch);
  response.StreamBody().push_back(1);
  response.Clear();
  EXPECT_EQ(response.StatusCode(), -1);
  EXPECT_EQ(response.StatusMessage(), "");
  EXPECT_EQ(response.HeadersText(), "");
  EXPECT_TRUE(response.IncludedResponses().empty());
  EXPECT_TRUE(response.StreamBody().empty());
}

TEST(ResponseJson, RoundTripsPublicProperties) {
  THttpResponse response;
  response.FromString(kBatch);
  THttpResponse copy;
  copy.AssignFromJSON(response.AsJSON(true));
  EXPECT_EQ(copy.StatusCode(), 200);
  EXPECT_EQ(copy.StringBody(), response.StringBody());
  EXPECT_EQ(copy.IncludedResponses().size(), 2u);
  EXPECT_THROW(copy.AssignFromJSON("{"), HttpError);
}

struct BinaryCase {
  const char* type;
  bool binary;
};

// A parameter makes the value non-binary, whereas the JSON type is recognised with ";
// charset=utf-8" behind it.
TEST(BinaryContentType, WholeValueLetterCaseAside) {
  for (auto [type, binary] :
       {BinaryCase{"application/octet-stream", true}, BinaryCase{"Application/Octet-Stream", true},
        BinaryCase{"application/octet-stream; charset=x", false}, BinaryCase{"application/octet-streams", false},
        BinaryCase{"", false}}) {
    EXPECT_EQ(IsBinaryContentType(type), binary) << type;
  }
}

// The depth is counted before the parse: a value at the limit parses, one level more is refused
// with the reason after the bad-answer text, brackets inside strings do not count.
struct JsonDepthCase {
  const char* name;
  std::string body;
  bool parses;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const JsonDepthCase& c, std::ostream* os) { *os << c.name; }

class JsonDepthTest : public ::testing::TestWithParam<JsonDepthCase> {};

TEST_P(JsonDepthTest, DepthIsBoundedBeforeTheParse) {
  THttpResponse response;
  response.SetHeader("Content-Type", "application/json");
  response.SetStringBody(GetParam().body);
  if (GetParam().parses) {
    response.ParseBody();
    EXPECT_TRUE(response.JsonBody());
    return;
  }
  std::string text;
  try {
    response.ParseBody();
  } catch (const HttpError& e) {
    text = e.what();
  }
  // The whole text is compared, so a refusal by the JSON parser itself, with its own message,
  // would not pass for the depth check.
  EXPECT_EQ(text, std::string(kBadServerAnswer) + "\r\nВложенность JSON глубже 512 уровней");
}

std::string Nested(int depth, const std::string& inner = "") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

// 512 levels parse and 513 do not. The last case has 2 real levels around a string of 600
// brackets; a count that ignored quotes would reach 602 and refuse it.
INSTANTIATE_TEST_SUITE_P(Depths, JsonDepthTest,
                         ::testing::Values(JsonDepthCase{"AtTheLimit", Nested(512), true},
                                           JsonDepthCase{"OneLevelMore", Nested(513), false},
                                           JsonDepthCase{"FarDeeper", Nested(100000), false},
                                           JsonDepthCase{"BracketsInAStringDoNotCount",
                                                         Nested(2, "\"" + std::string(600, '[') + "\""), true}),
                         halcyra::test::ByCaseName());

}  // namespace
}  // namespace halcyra
