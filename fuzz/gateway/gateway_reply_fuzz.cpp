// A gateway reply of any shape: split into fields between BEGIN and END, then ERROR and ERRMSG
// read (FormDecode included). Malformed replies fail with GatewayError or false, nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "driver/catalog/int_text.h"
#include "driver/gateway/device.h"
#include "driver/gateway/form_coding.h"
#include "driver/gateway/gateway_texts.h"
#include "platform/text/ansi_text.h"
#include "fuzz/common/temp_data_root.h"

namespace {

halcyra::TDevice& Device() {
  static fuzzing::TempDataRoot root;
  static halcyra::TDevice device;
  return device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // ERRMSG values arrive as 8-bit text.
  try {
    std::string decoded = halcyra::FormDecode(bytes);
    if (decoded.size() > bytes.size()) std::abort();
    if (halcyra::FormDecode(halcyra::FormEncode(bytes)) != bytes) std::abort();
  } catch (const halcyra::GatewayError&) {}
  halcyra::TDevice& device = Device();
  device.Clear();
  try {
    device.ParseReply(halcyra::FromAnsiBytes(bytes));
  } catch (const halcyra::GatewayError&) {
    if (device.ReplyFields().Count() != 0) std::abort();
  }
  // Only an ERROR of 0 is success.
  if (device.CheckReplyError() && halcyra::ParseInt32(device.GetReplyField("ERROR")) != 0) std::abort();
  if (device.LastResultDescription().empty()) std::abort();
  return 0;
}
