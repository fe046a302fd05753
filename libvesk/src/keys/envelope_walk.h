#pragma once

#include "libvesk/src/format/envelope.h"

#include <cstddef>

namespace vesk {

// Reads the envelopes of a text one after another, as public key files hold them. The walk
// ends with the text or at the first envelope that cannot be read.
class EnvelopeWalk {
 public:
  EnvelopeWalk(const char* text, size_t length) : text_(text), length_(length) {}

  // False when the walk has ended.
  bool Next();

  const EnvelopeRecord& envelope() const { return envelope_; }
  // Where the last envelope read starts (its leading white space included) and how many
  // characters it took.
  size_t offset() const { return offset_; }
  size_t consumed() const { return consumed_; }

 private:
  const char* text_;
  size_t length_;
  size_t offset_ = 0;
  size_t consumed_ = 0;
  bool ended_ = false;
  EnvelopeRecord envelope_;
};

}  // namespace vesk
