#pragma once
// What travels on the wire: the form body "inputmessage=..." of a request, and the signed
// text's lines of name "=" value. Bytes on the wire are CP1251; everything returned here is
// UTF-8.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halcyra::emulator {

struct MessageField {
  std::string name;
  std::string value;
  friend bool operator==(const MessageField&, const MessageField&) = default;
};
using MessageFields = std::vector<MessageField>;

// Digits, ASCII letters and "_*-." stay, a blank becomes "+", every other byte "%XX".
std::string FormEncode(std::string_view bytes);
// "%XX" gives the byte and "+" a blank. A "%" without two hexadecimal digits after it is a
// malformed form: nullopt.
std::optional<std::string> FormDecode(std::string_view text);

// The value of `inputmessage` in a form body (strictly: the body is that single field, with an
// optional CR LF after it), decoded; nullopt and a reason otherwise.
std::optional<std::string> InputMessage(std::string_view body, std::string& reason);

// Splits a signed text (CP1251) into fields. Every line must end with CR LF and hold a name, "="
// and a value; names are unique without regard to case. nullopt and a reason otherwise.
std::optional<MessageFields> ParseMessageText(std::string_view cp1251, std::string& reason);

// First field of that name (without regard to ASCII case), or null.
const MessageField* FindField(const MessageFields& fields, std::string_view name);
std::string FieldValue(const MessageFields& fields, std::string_view name);

// The reply text to sign: each field as name "=" value, lines joined by CR LF, in CP1251.
std::string ReplyText(const MessageFields& fields);

}  // namespace halcyra::emulator
