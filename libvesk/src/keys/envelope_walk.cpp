/*
 * Starts each read where the last envelope ended; after the first failed read the walk stays
 * ended.
 */
#include "libvesk/src/keys/envelope_walk.h"

namespace vesk {

bool EnvelopeWalk::Next() {
  if (ended_) return false;
  const size_t start = offset_ + consumed_;
  const int read = text_ == nullptr ? 0 : ReadEnvelope(text_ + start, length_ - start, &envelope_);
  if (read <= 0) {
    ended_ = true;
    return false;
  }
  offset_ = start;
  consumed_ = static_cast<size_t>(read);
  return true;
}

}  // namespace vesk
