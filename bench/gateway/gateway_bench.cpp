// The gateway client's text work on a signed request and a point-information reply, side by
// side with libcurl's percent encoding and pugixml's parse of the same text. Ends with the ratios.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <pugixml.hpp>
#include <string>

#include "bench/ratio_reporter.h"
#include "driver/gateway/form_coding.h"
#include "driver/gateway/point_info.h"
#include "platform/text/ansi_text.h"

namespace {

// About the size of a signed check request: the message, the document header and the armor.
std::string SignedRequest() {
  std::string text =
      "0000028201SM000000210000002100000125\r\nPoint               00001001\r\n"
      "                    00000000\r\nBEGIN\r\nSD=15\r\nAP=512\r\nOP=9\r\n"
      "DATE=15.12.2026 12:00:01\r\nSESSION=0000054321\r\nACCEPT_KEYS=2002\r\nAMOUNT=150\r\n"
      "AMOUNT_ALL=152.5\r\nNUMBER=9161234567\r\n";
  // The Cyrillic line goes in as ANSI bytes from ToAnsi, not as the source literal's own bytes.
  // Such non-ASCII bytes each become three characters (%XX) in libcurl's encoding.
  text += halcyra::ToAnsi("COMMENT=Оплата услуг связи по лицевому счету\r\n").bytes();
  text += "END\r\nBEGIN SIGNATURE\r\n";
  while (text.size() < 2000) text += "iQBRAwkBAAAH0mshBukBARltAfoDxEwGdFJ1bvPUzaJSOM+ldSbp9pn2qPLbhVKy\r\n";
  return text + "=fX0B\r\nEND SIGNATURE\r\n";
}

std::string PointInfoXmlText() {
  std::string xml =
      "<point_info>\r\n<dealer id=\"77\"><name>ООО \"Платежный агент\"</name>"
      "<address>г. Москва, ул. Тверская, д. 1</address><phone>8-800-100-20-30</phone>"
      "<inn>7701234567</inn><contract>Д-15/2024</contract></dealer>\r\n"
      "<point id=\"512\"><name>Касса №3</name><address>г. Тверь</address><access_string>";
  // The 4000 digits of one element make up nearly the whole text, so both parsers are timed mostly
  // on a long run of character data and only a little on markup.
  xml += std::string(4000, '1');
  return xml + "</access_string></point>\r\n<user id=\"9\"><name>Иванова А. П.</name></user>\r\n</point_info>";
}

void FormEncodeOurs(benchmark::State& state) {
  std::string text = SignedRequest();
  for (auto _ : state) benchmark::DoNotOptimize(halcyra::FormEncode(text));
  // Both encoders count the bytes of the unencoded text, so their throughput figures can be
  // compared directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void FormEncodeCurl(benchmark::State& state) {
  std::string text = SignedRequest();
  // The handle is made once outside the loop, so its setup is not timed.
  CURL* curl = curl_easy_init();
  for (auto _ : state) {
    char* encoded = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
    benchmark::DoNotOptimize(encoded);
    // libcurl allocates the result, so each pass has to release it with curl_free. That cost is
    // timed, as is the destruction of the returned string in the other benchmark.
    curl_free(encoded);
  }
  curl_easy_cleanup(curl);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void FormDecodeOurs(benchmark::State& state) {
  // Both decoders get the output of the driver's encoder as input, and throughput here counts
  // encoded bytes, not decoded ones.
  std::string encoded = halcyra::FormEncode(SignedRequest());
  for (auto _ : state) benchmark::DoNotOptimize(halcyra::FormDecode(encoded));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * encoded.size()));
}

void FormDecodeCurl(benchmark::State& state) {
  std::string encoded = halcyra::FormEncode(SignedRequest());
  CURL* curl = curl_easy_init();
  for (auto _ : state) {
    // libcurl reports the decoded size separately because decoded data may contain zero bytes.
    // Only the work is timed here, so the value is not used.
    int length = 0;
    char* decoded = curl_easy_unescape(curl, encoded.data(), static_cast<int>(encoded.size()), &length);
    benchmark::DoNotOptimize(decoded);
    curl_free(decoded);
  }
  curl_easy_cleanup(curl);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * encoded.size()));
}

void PointInfoOurs(benchmark::State& state) {
  std::string xml = PointInfoXmlText();
  for (auto _ : state) {
    // A fresh object on each pass keeps one reading from reusing what the last one filled in. Its
    // construction and destruction are timed too.
    halcyra::TPointInfo info;
    benchmark::DoNotOptimize(halcyra::ReadPointInfo(xml, info));
  }
}

void PointInfoPugixml(benchmark::State& state) {
  std::string xml = PointInfoXmlText();
  for (auto _ : state) {
    pugi::xml_document document;
    // load_buffer parses a private copy, so `xml` stays unchanged and each pass sees the same
    // text.
    benchmark::DoNotOptimize(document.load_buffer(xml.data(), xml.size()));
  }
}

// The names in a pair differ only in "Ours" and "Ref", the two words main gives the reporter. Keep
// that pattern when adding or renaming a benchmark.
BENCHMARK(FormEncodeOurs)->Name("FormEncodeOurs/2KiB")->Unit(benchmark::kMicrosecond);
BENCHMARK(FormEncodeCurl)->Name("FormEncodeRef/2KiB")->Unit(benchmark::kMicrosecond);
BENCHMARK(FormDecodeOurs)->Name("FormDecodeOurs/2KiB")->Unit(benchmark::kMicrosecond);
BENCHMARK(FormDecodeCurl)->Name("FormDecodeRef/2KiB")->Unit(benchmark::kMicrosecond);
BENCHMARK(PointInfoOurs)->Name("PointInfoOurs/4KiB")->Unit(benchmark::kMicrosecond);
BENCHMARK(PointInfoPugixml)->Name("PointInfoRef/4KiB")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The reference is libcurl for the percent coding and pugixml's bare parse for the XML.
  bench::RatioReporter reporter("Ours", "Ref", "ours / reference (libcurl, pugixml)");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
