#include "driver/gateway/payment_templates.h"

#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "driver/gateway/gateway_texts.h"
#include "driver/support/json_nesting.h"

namespace halcyra {
namespace {

using nlohmann::json;

// Deeper nesting than a template list has is refused before the parser sees it. Not through the
// parser's callback: its DOM builder then rescans the list at every template it closes.
constexpr int kMaxJsonDepth = 16;

// A member read as text: strings as they are, numbers and booleans by their JSON text, a
// missing member or null as empty text.
std::string TextMember(const json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  // Numbers and booleans come out as JSON writes them, so 12 gives "12" and true gives "true". An
  // array or object in this place is an error.
  if (it->is_primitive()) return it->dump();
  throw GatewayError(kJsonErrorText);
}

// A 64-bit integer, or a string holding one in decimal, as decimal text.
std::string ProviderIdMember(const json& object) {
  auto it = object.find("PROVIDER_ID");
  if (it == object.end()) throw GatewayError(kJsonErrorText);
  // The parser stores non-negative integers as unsigned, and is_number_integer accepts those too,
  // so this branch has to come first for values above INT64_MAX to be refused instead of wrapped.
  if (it->is_number_unsigned()) {
    uint64_t value = it->get<uint64_t>();
    if (value > static_cast<uint64_t>(INT64_MAX)) throw GatewayError(kJsonErrorText);
    return std::to_string(value);
  }
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  if (it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole string: "12a", " 12" and "+12" are refused. Returning the
    // parsed value normalises the text, so "007" becomes "7".
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
      throw GatewayError(kJsonErrorText);
    }
    return std::to_string(value);
  }
  throw GatewayError(kJsonErrorText);
}

}  // namespace

std::string FieldsText(const TParamsArray& fields) {
  std::string text;
  for (const TParam& field : fields) {
    if (!text.empty()) text += '|';
    text += field.Key;
    text += ':';
    text += field.Value;
  }
  return text;
}

TParamsArray ParseFieldsText(std::string_view text) {
  TParamsArray fields;
  std::string key;
  std::string value;
  bool in_value = false;
  auto end_pair = [&] {
    // A pair counts once a colon was seen, even with an empty value: "a:1|b|c:" gives a with "1"
    // and c with empty text, and drops b.
    if (!key.empty() && in_value) fields.push_back({key, value});
    key.clear();
    value.clear();
    in_value = false;
  };
  for (char c : text) {
    if (c == ':') {
      in_value = true;
    } else if (c == '|') {
      end_pair();
    } else {
      (in_value ? value : key) += c;
    }
  }
  // The last pair has no "|" after it and is stored here; after a trailing "|" this call finds an
  // empty key and adds nothing.
  end_pair();
  return fields;
}

TTemplatesArray ParseTemplateList(std::string_view text) {
  TTemplatesArray templates;
  if (text.empty()) return templates;
  try {
    if (!JsonNestingWithin(text, kMaxJsonDepth)) throw GatewayError(kJsonErrorText);
    json list = json::parse(text.begin(), text.end());
    if (!list.is_array()) throw GatewayError(kJsonErrorText);
    for (const json& element : list) {
      if (!element.is_object()) throw GatewayError(kJsonErrorText);
      TTemplate item;
      item.Id = TextMember(element, "ID");
      item.Fields = ParseFieldsText(TextMember(element, "FIELDS"));
      item.ProviderId = ProviderIdMember(element);
      item.Name = TextMember(element, "TEMPLATE_NAME");
      templates.push_back(std::move(item));
    }
  } catch (const GatewayError&) {
    throw;
  } catch (const std::exception&) {
    throw GatewayError(kJsonErrorText);
  }
  return templates;
}

}  // namespace halcyra
