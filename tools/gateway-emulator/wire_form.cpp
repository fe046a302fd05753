#include "tools/gateway-emulator/wire_form.h"

#include "platform/text/ansi_text.h"
#include "platform/text/ascii_case.h"

namespace halcyra::emulator {
namespace {

// The -1 for a character that is no hexadecimal digit must be tested before two digits are
// combined, as FormDecode does.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unreserved(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '*' ||
         c == '-' || c == '.';
}

}  // namespace

std::string FormEncode(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (char ch : bytes) {
    // The unsigned copy matters for bytes above 0x7F: where char is signed, the shift below would
    // give a negative index into kHex. Byte 0xE0 gives 14 and 0, hence "%E0".
    const auto c = static_cast<unsigned char>(ch);
    if (Unreserved(c)) {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::optional<std::string> FormDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must lie inside the text. "%4" has size 2 and is refused; "%41" has size 3 and
      // gives 4 * 16 + 1 = 65, the letter A.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexDigit(text[i + 1]);
      const int low = HexDigit(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> InputMessage(std::string_view body, std::string& reason) {
  constexpr std::string_view kName = "inputmessage=";
  if (body.ends_with("\r\n")) body.remove_suffix(2);
  if (!body.starts_with(kName)) {
    reason = "the form body does not start with inputmessage=";
    return std::nullopt;
  }
  body.remove_prefix(kName.size());
  // This runs before decoding, so an "=" that belongs to the value has to arrive as "%3D". A
  // second CR LF at the end also fails here, since just one was removed.
  if (body.find_first_of("&=\r\n") != std::string_view::npos) {
    reason = "the form body holds more than the inputmessage field";
    return std::nullopt;
  }
  auto decoded = FormDecode(body);
  if (!decoded) {
    reason = "the inputmessage field has a malformed %-escape";
    return std::nullopt;
  }
  if (decoded->empty()) {
    reason = "the inputmessage field is empty";
    return std::nullopt;
  }
  return decoded;
}

std::optional<MessageFields> ParseMessageText(std::string_view cp1251, std::string& reason) {
  MessageFields fields;
  size_t start = 0;
  while (start < cp1251.size()) {
    const size_t end = cp1251.find("\r\n", start);
    if (end == std::string_view::npos) {
      reason = "the message's last line does not end with CR LF";
      return std::nullopt;
    }
    const std::string_view line = cp1251.substr(start, end - start);
    start = end + 2;
    // The search above stopped at the first CR LF pair, so a CR or LF found here stands alone:
    // "a=1\r\r\n" leaves the line "a=1\r".
    if (line.find_first_of("\r\n") != std::string_view::npos) {
      reason = "a line of the message holds a bare CR or LF";
      return std::nullopt;
    }
    // The first "=" divides the line, so "a=b=c" is the name "a" with the value "b=c", and "a=" is
    // a field with an empty value.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) {
      reason = "a line of the message is not name=value";
      return std::nullopt;
    }
    MessageField field{FromAnsiBytes(line.substr(0, equals)), FromAnsiBytes(line.substr(equals + 1))};
    if (FindField(fields, field.name) != nullptr) {
      reason = "the field " + field.name + " appears twice";
      return std::nullopt;
    }
    fields.push_back(std::move(field));
  }
  if (fields.empty()) {
    reason = "the message holds no field";
    return std::nullopt;
  }
  return fields;
}

const MessageField* FindField(const MessageFields& fields, std::string_view name) {
  for (const auto& field : fields) {
    if (SameTextAscii(field.name, name)) return &field;
  }
  return nullptr;
}

// An absent field and one with an empty value both give an empty string; use FindField where the
// difference matters.
std::string FieldValue(const MessageFields& fields, std::string_view name) {
  const MessageField* field = FindField(fields, name);
  return field ? field->value : std::string();
}

std::string ReplyText(const MessageFields& fields) {
  std::string text;
  for (const auto& field : fields) {
    // The separator goes before each field but the first, so the last line has no CR LF, unlike
    // the text ParseMessageText accepts.
    if (!text.empty()) text += "\r\n";
    text += field.name;
    text += '=';
    text += field.value;
  }
  return ToAnsi(text).bytes();
}

}  // namespace halcyra::emulator
