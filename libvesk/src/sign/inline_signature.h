#pragma once

#include "libvesk/src/core/signature_record.h"

#include <cstddef>
#include <vector>

namespace vesk {

// A text that carries its signature inline between "BEGIN SIGNATURE" and "END SIGNATURE",
// normalised: runs of spaces and tabs are one space, runs of CR and LF one LF, leading white
// space and trailing spaces and line feeds gone.
struct InlineSignature {
  std::vector<char> text;  // the signed text, zero-terminated
  size_t textLength = 0;
  SignatureRecord record{};
};

// Raises CRYPT_ERR_FORMAT when a marker is missing, CRYPT_ERR_DECODE when the signature does
// not unarmor, and the packet reader's codes.
InlineSignature ReadInlineSignature(const char* text, size_t length);

// The normalised form the signed text must already have to verify inline.
std::vector<char> NormaliseInlineText(const char* text, size_t length);

}  // namespace vesk
