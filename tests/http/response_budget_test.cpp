// What hostile answers cost the response parser and the exchange, counted rather than timed: the
// peak heap of a parse or an exchange (this binary counts every operator new), and, under
// valgrind, the instructions of the header-line test (tests/http/instruction_budget.cmake).
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <new>
#include <string>

#include "driver/http/http_client.h"
#include "driver/http/http_response.h"

namespace {

bool counting = false;
size_t current_bytes = 0;
size_t peak_bytes = 0;

void* CountedAlloc(size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  if (counting) {
    current_bytes += malloc_usable_size(p);
    if (current_bytes > peak_bytes) peak_bytes = current_bytes;
  }
  return p;
}

void CountedFree(void* p) {
  if (p == nullptr) return;
  if (counting) current_bytes -= std::min(current_bytes, malloc_usable_size(p));
  std::free(p);
}

// The heap a call adds at its peak, above what was held before it.
template <typename Call>
size_t PeakHeapOf(Call call) {
  current_bytes = peak_bytes = 0;
  counting = true;
  call();
  counting = false;
  return peak_bytes;
}

}  // namespace

void* operator new(size_t size) { return CountedAlloc(size); }
void* operator new[](size_t size) { return CountedAlloc(size); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }

namespace halcyra {
namespace {

// Layers of application/http around a body of many short lines: every layer re-reads the text
// below it, so the cost of a layer must not be a copy of it or a table of its lines.
TEST(ResponseBudget, NestedHttpLayersCostMemoryOfTheTextNotOfTheDepth) {
  constexpr int kLayers = 31;
  std::string text;
  for (int i = 0; i < kLayers; ++i) text += "HTTP/1.1 200 OK\r\nContent-Type: application/http\r\n\r\n";
  text += "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";
  std::string line = "ab\r\n";
  while (text.size() < 3 * 1024 * 1024) text += line;

  THttpResponse response;
  size_t peak = PeakHeapOf([&] { response.FromString(text); });
  EXPECT_EQ(response.ContentType(), "text/plain");
  EXPECT_EQ(response.StringBody().substr(0, 6), "ab\r\nab");
  EXPECT_LE(peak, 3 * text.size()) << "peak heap " << peak << " for " << text.size() << " bytes";
}

// A table of header lines that each name a new header: the lookup per line must not grow with the
// lines before it. valgrind counts this test's instructions against a budget.
TEST(ResponseBudget, ManyHeaderLines) {
  constexpr int kLines = 20000;
  std::string text = "HTTP/1.1 200 OK\r\n";
  for (int i = 0; i < kLines; ++i) text += "X-Header-" + std::to_string(i) + ": v\r\n";
  text += "x-header-0: replaced\r\n\r\nbody";

  THttpResponse response;
  response.FromString(text);
  EXPECT_EQ(response.GetHeader("X-HEADER-0"), "replaced");
  EXPECT_EQ(response.GetHeader("x-header-19999"), "v");
  EXPECT_EQ(response.StringBody(), "body");
}

// A transport that hands the client a body of `size` bytes in pieces, as libcurl does.
class LargeBodyTransport : public HttpTransport {
 public:
  explicit LargeBodyTransport(size_t size) : size_(size) {}
  TransportOutcome Exchange(const TransportRequest&, BodySink& sink) override {
    const std::string piece(16000, 'r');  // not a power of two, as socket reads come
    sink.Begin(200, static_cast<int64_t>(size_));
    for (size_t sent = 0; sent < size_; sent += piece.size()) {
      sink.Append(reinterpret_cast<const uint8_t*>(piece.data()), std::min(piece.size(), size_ - sent));
    }
    return {.raw_headers = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n"};
  }

 private:
  size_t size_;
};

// A reply body as large as the cap allows: the exchange holds the bytes, the response's text and
// the caller's copy of it, and nothing more (a body regrown as it arrives held it several times).
TEST(ExchangeBudget, ALargeReplyCostsASmallMultipleOfItsBody) {
  constexpr size_t kBody = size_t{64} * 1024 * 1024;
  THttpClient client(std::make_unique<LargeBodyTransport>(kBody));
  client.SetURI("https://gw.example/cgi-bin/pay/index.cgi");
  std::string reply;
  size_t peak = PeakHeapOf([&] { client.SendRequest("inputmessage=x", reply, true); });
  EXPECT_EQ(reply.size(), kBody);
  EXPECT_LE(peak, 3 * kBody + 1024 * 1024) << "peak heap " << peak << " for a body of " << kBody;
}

}  // namespace
}  // namespace halcyra
