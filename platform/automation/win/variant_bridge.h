#pragma once
// The boundary between the platform's automation values (VARIANT, SAFEARRAY, UTF-16 BSTR) and
// the runtime's own (UTF-8 text), which the driver keeps using inside. Only this file and its
// source see both; the platform's type is named by its tag so that no Windows header comes in
// here (its macros would clash with the runtime's names).
#include "platform/automation/variant.h"

struct tagVARIANT;

namespace automation::win {

// The value a platform variant holds or references, references followed. Arrays keep their
// dimensions and bounds and hold variants (nested arrays included). Throws ConversionError for
// a kind the runtime has no counterpart of.
Variant FromPlatform(const tagVARIANT& value);

// Stores a runtime value into `out`, which must be initialised (it is cleared first).
// References are followed: the platform variant gets the value. Throws ConversionError for
// a kind the platform variant cannot hold.
void ToPlatform(const Variant& value, tagVARIANT* out);

// Stores a value into the caller storage a platform reference (VT_BYREF) points to, as a host's
// OutData argument is written back: a referenced variant receives the value, typed storage
// receives it converted to its type by the platform's rules. Throws ConversionError when
// `reference` is no reference or the value does not convert.
void WriteBack(const Variant& value, const tagVARIANT& reference);

// UTF-16 to UTF-8 and back; invalid sequences become the replacement character.
std::string Utf8FromWide(const wchar_t* text, size_t length);
std::wstring WideFromUtf8(const std::string& text);

}  // namespace automation::win
