/*
 * Supplies the sinks' default behaviour and lets a caller receive a body as a ByteStream through
 * the sink-based Exchange.
 */
#include <algorithm>

#include "driver/http/http_transport.h"
#include "driver/support/wait_work.h"

namespace halcyra {

void BodySink::Progress() { RunWaitWork(); }

void ByteStreamSink::Begin(int32_t, int64_t declared_length) {
  // An unknown length (-1) reserves nothing, and the cap bounds what a declared length can
  // allocate.
  if (declared_length > 0) body_.reserve(std::min(static_cast<uint64_t>(declared_length), uint64_t{cap_}));
}

void ByteStreamSink::Append(const uint8_t* data, size_t size) { body_.insert(body_.end(), data, data + size); }

TransportOutcome HttpTransport::Exchange(const TransportRequest& request, ByteStream& response_body) {
  ByteStreamSink sink(response_body, request.settings.max_body_bytes);
  return Exchange(request, sink);
}

}  // namespace halcyra
