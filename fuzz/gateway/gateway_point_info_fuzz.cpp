// The XML of a point-information reply: read completely or refused, never half-read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "driver/gateway/gateway_texts.h"
#include "driver/gateway/point_info.h"
#include "platform/text/ansi_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Reply lines reach the reader as UTF-8 decoded from the gateway's code page.
  std::string xml = halcyra::FromAnsiBytes(std::string(reinterpret_cast<const char*>(data), size));
  halcyra::TPointInfo info;
  info.PointName = "kept";
  try {
    if (halcyra::ReadPointInfo(xml, info) == halcyra::PointInfoXml::NotXml && info.PointName != "kept") {
      std::abort();
    }
  } catch (const halcyra::GatewayError&) {
    if (info.PointName != "kept") std::abort();
  }
  return 0;
}
