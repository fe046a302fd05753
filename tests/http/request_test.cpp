#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "driver/http/http_error.h"
#include "driver/http/http_request.h"
#include "driver/http/name_value_list.h"

namespace halcyra {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(NameValueList, OrderCaseAndEmptyValues) {
  NameValueList list;
  list.Set("Alpha", "1");
  list.Set("Beta", "2=two");
  list.Set("ALPHA", "3");
  EXPECT_EQ(list.Get("alpha"), "3");
  EXPECT_EQ(list.Get("beta"), "2=two");
  EXPECT_EQ(list.Get("missing"), "");
  EXPECT_EQ(HeaderLinesText(list), "Alpha: 3\r\nBeta: 2=two\r\n");
  list.Set("alpha", "");
  EXPECT_EQ(HeaderLinesText(list), "Beta: 2=two\r\n");
  list.Wipe("BETA");
  EXPECT_TRUE(list.empty());
}

struct UriCase {
  const char* uri;
  const char* protocol;
  const char* host;
  uint32_t port;
  const char* path;
  const char* document;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const UriCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.uri)); }

class UriParts : public ::testing::TestWithParam<UriCase> {};

TEST_P(UriParts, ParseAndRebuild) {
  const UriCase& c = GetParam();
  THttpRequest request;
  request.SetURI(c.uri);
  EXPECT_EQ(request.Protocol(), c.protocol);
  EXPECT_EQ(request.Host(), c.host);
  EXPECT_EQ(request.Port(), c.port);
  EXPECT_EQ(request.PATH(), c.path);
  EXPECT_EQ(request.Document(), c.document);
  EXPECT_EQ(request.URI(), c.uri);
}

INSTANTIATE_TEST_SUITE_P(Table, UriParts,
                         ::testing::Values(UriCase{"https://gw.example/cgi-bin/get_point_info/get_point_info.cgi/pi",
                                                   "https", "gw.example", 0,
                                                   "/cgi-bin/get_point_info/get_point_info.cgi/", "pi"},
                                           UriCase{"http://u:p@127.0.0.1:8080/a/b.cgi?x=1&y=2#frag", "http",
                                                   "127.0.0.1", 8080, "/a/", "b.cgi"},
                                           UriCase{"https://h/", "https", "h", 0, "/", ""},
                                           UriCase{"http://[::1]:81/dir/", "http", "[::1]", 81, "/dir/", ""}));

TEST(Uri, EmptyTextEmptiesEveryPartAndBadTextFails) {
  THttpRequest request;
  request.SetURI("https://host:1/p/d");
  request.SetURI("");
  EXPECT_EQ(request.Host(), "");
  EXPECT_EQ(request.URI(), "");
  for (const char* bad : {"no scheme here", "http://a:b:80/", "http://h:99999/", "http://[::1/", "http://h/\x01"}) {
    EXPECT_THROW(request.SetURI(bad), HttpError) << bad;
  }
}

TEST(Port, ZeroRemovesItAndHostWithPortFollows) {
  THttpRequest request;
  request.SetHost("gw.example");
  request.SetPort(8443);
  EXPECT_EQ(request.HostWithPort(), "gw.example:8443");
  request.SetPort(0);
  EXPECT_EQ(request.Port(), 0u);
  EXPECT_EQ(request.HostWithPort(), "gw.example");
}

TEST(ParamsText, EncodesPairsAndKeepsEquals) {
  THttpRequest request;
  EXPECT_EQ(request.ParamsText(), "");
  request.SetParam("a", "1 2");
  request.SetParam("b", "x=y&z+#");
  request.SetParam("имя", "é");
  EXPECT_EQ(request.ParamsText(), "?a=1%202&b=x=y%26z%2B%23&%D0%B8%D0%BC%D1%8F=%C3%A9");
}

TEST(Boundary, SixteenUpperHexDigitsNewOnEveryClear) {
  THttpRequest request;
  std::string first = request.Boundary();
  EXPECT_TRUE(std::regex_match(first, std::regex("[0-9A-F]{16}"))) << first;
  request.Clear();
  EXPECT_NE(request.Boundary(), first);
}

TEST(Clear, KeepsUriAndBinaryFlag) {
  THttpRequest request;
  request.SetURI("https://h:5/p/d");
  request.SetBinaryResponseContent(true);
  request.SetHTTPMethod(THTTPMethod::POST);
  request.SetHeader("A", "1");
  request.SetParam("p", "1");
  request.SetStringBody("body");
  request.SetJsonBody(nlohmann::json::object());
  request.AddRequest();
  request.Clear();
  EXPECT_EQ(request.HTTPMethod(), THTTPMethod::GET);
  EXPECT_EQ(request.HeadersText(), "");
  EXPECT_EQ(request.ParamsText(), "");
  EXPECT_EQ(request.StringBody(), "");
  EXPECT_FALSE(request.JsonBody());
  EXPECT_TRUE(request.IncludedRequests().empty());
  EXPECT_EQ(request.URI(), "https://h:5/p/d");
  EXPECT_TRUE(request.BinaryResponseContent());
}

TEST(RequestText, EmptyBodyIsCrLfAlone) {
  THttpRequest request;
  EXPECT_EQ(request.ToString(false, true), "\r\n");
  request.SetStringBody("inputmessage=x");
  EXPECT_EQ(request.ToString(false, true), "inputmessage=x\r\n");
}

TEST(RequestText, RequestLineHeadersAndJsonBody) {
  THttpRequest request;
  request.SetURI("https://user:secret@gw.example:8443/api/v1/items?own=1#top");
  request.SetHTTPMethod(THTTPMethod::PUT);
  request.SetParam("id", "7");
  request.SetJsonBody(nlohmann::json{{"a", 1}});
  EXPECT_EQ(request.ToString(false, false),
            "PUT https://gw.example:8443/api/v1/items?id=7 HTTP/1.1\r\n"
            "Host: gw.example:8443\r\n"
            "Content-Type: application/json; charset=utf-8\r\n"
            "\r\n"
            "{\"a\":1}\r\n");
  EXPECT_THAT(request.ToString(true, false), StartsWith("PUT /api/v1/items?id=7 HTTP/1.1\r\n"));
}

TEST(RequestText, BatchCarriesQuotedBoundaryAndClosingDelimiter) {
  THttpRequest batch;
  batch.SetURI("https://gw.example:444/batch");
  batch.SetHTTPMethod(THTTPMethod::POST);
  THttpRequest& inner = batch.AddRequest("/items/", THTTPMethod::DELETE);
  inner.SetDocument("5");
  EXPECT_EQ(inner.Host(), "gw.example");
  EXPECT_EQ(inner.Port(), 444u);

  std::string text = batch.ToString(false, false);
  const std::string& b = batch.Boundary();
  EXPECT_EQ(batch.GetHeader("Content-Type"), "multipart/mixed; boundary=\"" + b + "\"");
  EXPECT_THAT(text, HasSubstr("\r\n\r\n--" + b +
                              "\r\nContent-Type: application/http; msgtype=request\r\n\r\n"
                              "DELETE /items/5 HTTP/1.1\r\nHost: gw.example:444\r\n\r\n\r\n"));
  EXPECT_THAT(text, EndsWith("\r\n--" + b + "--\r\n"));
}

TEST(RequestText, TextBodyWinsOverJsonAndBatch) {
  THttpRequest request;
  request.SetJsonBody(nlohmann::json::array());
  request.AddRequest();
  request.SetStringBody("plain");
  EXPECT_EQ(request.ToString(false, true), "plain\r\n");
}

TEST(RequestJson, RoundTripsPublicProperties) {
  THttpRequest request;
  request.SetURI("https://gw.example:8443/a/b");
  request.SetHTTPMethod(THTTPMethod::PATCH);
  request.SetStringBody("text");
  THttpRequest copy;
  copy.AssignFromJSON(request.AsJSONObject());
  EXPECT_EQ(copy.URI(), request.URI());
  EXPECT_EQ(copy.HTTPMethod(), THTTPMethod::PATCH);
  EXPECT_EQ(copy.StringBody(), "text");
  EXPECT_THROW(copy.AssignFromJSON("[1]"), HttpError);
  EXPECT_THROW(copy.AssignFromJSON(R"({"Port": "x"})"), HttpError);
}

}  // namespace
}  // namespace halcyra
