/*
 * Judges the amounts and properties of a provider request against the provider's catalog entry and
 * answers with a gateway error code and a reason, or with nothing when the request passes.
 * CheckProviderRequest takes the amounts, then checks the order of the properties, then goes
 * through the catalog's properties; for each, the fixed text around the placeholder is cut off and
 * the rest judged by the field's type and length. The first failure ends the check. MismatchCode
 * uses the same template splitting and phone test to choose the code for a differing property.
 */
#include "tools/gateway-emulator/provider_check.h"

#include <algorithm>
#include <string>
#include <vector>

namespace halcyra::emulator {
namespace {

// Counted from zero, AMOUNT is therefore field 6, AMOUNT_ALL field 7, and the properties start at
// 8.
constexpr size_t kBaseFieldCount = 6;

// A value template cut at its placeholders: literals[i] precedes keys[i]; the last literal
// follows the last key. An unclosed placeholder is dropped, as the client drops it.
struct TemplateParts {
  // Starts with one empty literal, so there is always one literal more than there are keys, and
  // literals[0] exists even for an empty template.
  std::vector<std::string> literals{std::string()};
  std::vector<std::string> keys;
};

// "7{A}x" gives the literals "7" and "x" and the key "A"; "ab{c" gives "ab" and no key. A second
// opening brace inside a placeholder belongs to the key, and a closing brace outside one is plain
// text.
TemplateParts SplitTemplate(const std::string& text) {
  TemplateParts parts;
  bool open = false;
  std::string key;
  for (char c : text) {
    if (open) {
      if (c == '}') {
        parts.keys.push_back(key);
        parts.literals.emplace_back();
        key.clear();
        open = false;
      } else {
        key += c;
      }
    } else if (c == '{') {
      open = true;
    } else {
      parts.literals.back() += c;
    }
  }
  return parts;
}

// A mask alone makes a field a phone, as does PHONE in capitals anywhere in its id. The answer
// chooses between codes 8 and 9 here and between 17 and 19 in MismatchCode.
bool IsPhone(const TField& field) {
  return !field.FMask.empty() || field.FId.find("PHONE") != std::string::npos;
}

bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "12" and "12.50" pass; ".5", "5." and "1.2.3" do not, since both sides of the first point must
// be non-empty digits.
bool DecimalNumber(const std::string& text) {
  const size_t point = text.find('.');
  if (point == std::string::npos) return AllDigits(text);
  return AllDigits(text.substr(0, point)) && AllDigits(text.substr(point + 1));
}

// Judges the customer's value of one field as the gateway sees it (after the client applied
// mask and format).
std::optional<Rejection> CheckValue(const TField& field, const std::string& property, const std::string& value) {
  const int format_code = IsPhone(field) ? 8 : 9;
  const std::string what = property + " (" + field.FId + ") = '" + value + "'";
  switch (field.FFieldType) {
    case TFieldType::number:
      if (!AllDigits(value)) return Rejection{format_code, what + " is not a number"};
      // Comes after the digit test, which has already refused an empty value; all_of would call
      // that one all zeros.
      if (std::all_of(value.begin(), value.end(), [](char c) { return c == '0'; })) {
        return Rejection{23, what + ": no such phone or account"};
      }
      break;
    case TFieldType::number_float:
      if (!DecimalNumber(value)) return Rejection{format_code, what + " is not a decimal number"};
      break;
    case TFieldType::enum_:
      if (std::none_of(field.FEnum.begin(), field.FEnum.end(), [&](const TEnumItem& i) { return i.FValue == value; })) {
        return Rejection{10, what + " is none of the field's items"};
      }
      break;
    case TFieldType::text:
      break;
  }
  // A format rearranges the value: its length says nothing about the customer's input.
  if (field.FFormat.empty()) {
    const auto length = static_cast<int64_t>(value.size());
    // A limit of 0 or less means no limit: with 10 and 0, nine bytes are refused and thirty pass.
    // The length is in bytes.
    if ((field.FMinSize > 0 && length < field.FMinSize) || (field.FMaxSize > 0 && length > field.FMaxSize)) {
      return Rejection{format_code, what + " has a length outside " + std::to_string(field.FMinSize) + ".." +
                                        std::to_string(field.FMaxSize)};
    }
  }
  return std::nullopt;
}

// `sent` is null when the request lacks the property. That is an error for a constant property or
// a required field, and accepted for an optional one.
std::optional<Rejection> CheckProperty(const TServiceProvider& provider, const TParam& property,
                                       const MessageField* sent) {
  const TemplateParts parts = SplitTemplate(property.Value);
  if (parts.keys.empty()) {
    if (!sent) return Rejection{10, "constant property " + property.Key + " missing"};
    if (sent->value != parts.literals[0]) {
      return Rejection{10, "constant property " + property.Key + " is '" + sent->value + "', not '" +
                               parts.literals[0] + "'"};
    }
    return std::nullopt;
  }
  if (parts.keys.size() != 1) return std::nullopt;  // several values in one text: not judged
  const TField* field = provider.GetField(parts.keys[0]);
  if (!field) return std::nullopt;
  if (!sent) {
    if (!field->FRequired) return std::nullopt;
    return Rejection{IsPhone(*field) ? 8 : 9, "property " + property.Key + " for the required field " + field->FId +
                                                  " missing"};
  }
  const std::string& prefix = parts.literals[0];
  const std::string& suffix = parts.literals[1];
  const std::string& text = sent->value;
  // The size test keeps prefix and suffix from sharing characters: "abc" starts with "ab" and ends
  // with "bc", but the length computed below would be 3 - 4 and wrap around.
  if (text.size() < prefix.size() + suffix.size() || !text.starts_with(prefix) || !text.ends_with(suffix)) {
    return Rejection{10, "property " + property.Key + " = '" + text + "' does not follow '" + property.Value + "'"};
  }
  // With the template "7{A}#" the text "7123#" leaves "123" to be judged.
  return CheckValue(*field, property.Key, text.substr(prefix.size(), text.size() - prefix.size() - suffix.size()));
}

}  // namespace

// `request` is filled as soon as both amounts are read, so it may hold data even when a rejection
// is returned.
std::optional<Rejection> CheckProviderRequest(const TServiceProvider& provider, TSvcMethod kind,
                                              const MessageFields& fields, ProviderRequest& request) {
  // The count is tested first, which makes the fixed indexes below valid.
  if (fields.size() < kBaseFieldCount + 2 || fields[kBaseFieldCount].name != "AMOUNT" ||
      fields[kBaseFieldCount + 1].name != "AMOUNT_ALL") {
    return Rejection{10, "AMOUNT and AMOUNT_ALL must follow the base fields"};
  }
  const auto amount = CanonicalAmount(fields[kBaseFieldCount].value);
  if (!amount) return Rejection{7, "AMOUNT '" + fields[kBaseFieldCount].value + "' is not a canonical amount"};
  const auto amount_all = CanonicalAmount(fields[kBaseFieldCount + 1].value);
  if (!amount_all) {
    return Rejection{85, "AMOUNT_ALL '" + fields[kBaseFieldCount + 1].value + "' is not a canonical amount"};
  }
  request.amount = *amount;
  request.amount_all = *amount_all;
  request.properties.assign(fields.begin() + kBaseFieldCount + 2, fields.end());

  // Status requests end here, before the amount rules below, so an amount of 0 is accepted for
  // them.
  if (kind == TSvcMethod::status) {
    if (!request.properties.empty()) {
      return Rejection{10, "a status request carries no property, got " + request.properties[0].name};
    }
    return std::nullopt;
  }
  if (*amount == 0) return Rejection{7, "AMOUNT is 0"};
  if (*amount_all < *amount) return Rejection{85, "AMOUNT_ALL is below AMOUNT"};

  // Every property sent must be one of the catalog's, in catalog order.
  const TParamsArray& catalog = provider.GetRequest(kind).RequestParams;
  // `next` is the first catalog place still open. With a catalog of A, B, C, sending A, C passes
  // this loop, while C, A fails as out of order; so does a repeated A, because the search starts
  // behind the first one.
  size_t next = 0;
  for (const auto& sent : request.properties) {
    size_t at = next;
    while (at < catalog.size() && catalog[at].Key != sent.name) ++at;
    if (at == catalog.size()) {
      const bool known = std::any_of(catalog.begin(), catalog.end(), [&](const TParam& p) { return p.Key == sent.name; });
      return Rejection{10, known ? "property " + sent.name + " out of catalog order"
                                 : "field " + sent.name + " is not a property of provider " + provider.FId};
    }
    next = at + 1;
  }
  // Walks the catalog and not the request, so that properties left out are noticed too.
  for (const auto& property : catalog) {
    if (auto rejection = CheckProperty(provider, property, FindField(request.properties, property.Key))) {
      return rejection;
    }
  }
  return std::nullopt;
}

// Looks the property up in the check request's parameters. One phone field among its placeholders
// is enough for 17; a property that is not found, or has no such field, gives 19.
int MismatchCode(const TServiceProvider& provider, const std::string& property) {
  for (const auto& param : provider.FCheckRequest.RequestParams) {
    if (param.Key != property) continue;
    const TemplateParts parts = SplitTemplate(param.Value);
    for (const auto& key : parts.keys) {
      if (const TField* field = provider.GetField(key); field && IsPhone(*field)) return 17;
    }
  }
  return 19;
}

}  // namespace halcyra::emulator
