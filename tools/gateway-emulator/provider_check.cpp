/*
 * Judges a provider request against the catalog entry of its provider and answers with the first
 * rule it breaks, as an error code and a reason. The amounts are read first, then the order of the
 * properties, then each property's presence and value. Property values are compared with catalog
 * templates in which a placeholder in braces names a customer field; the text around it must match
 * exactly and the rest is checked by the field's kind and length. An empty optional means that no
 * rule was broken.
 */
#include "tools/gateway-emulator/provider_check.h"

#include <algorithm>
#include <string>
#include <vector>

namespace halcyra::emulator {
namespace {

// Also the index of the first field after the base: AMOUNT is expected at 6, AMOUNT_ALL at 7, and
// properties begin at 8.
constexpr size_t kBaseFieldCount = 6;

// A value template cut at its placeholders: literals[i] precedes keys[i]; the last literal
// follows the last key. An unclosed placeholder is dropped, as the client drops it.
struct TemplateParts {
  // Starts with one empty literal and gains another with each key, so there is always one literal
  // more than there are keys; callers index by that rule.
  std::vector<std::string> literals{std::string()};
  std::vector<std::string> keys;
};

// For example "7{ID}x" gives the literals "7" and "x" and the key "ID". The unclosed "a{ID" gives
// the literal "a" and no key, so it is later treated as the constant "a".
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

// Decides between the phone and account variants of an error: 8 or 9 for a bad value, 17 or 19 for
// a mismatch.
bool IsPhone(const ProviderField& field) { return field.masked || field.id.find("PHONE") != std::string::npos; }

bool AllDigits(const std::string& text) {
  // The empty test is needed because all_of is true for an empty range.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool DecimalNumber(const std::string& text) {
  const size_t point = text.find('.');
  if (point == std::string::npos) return AllDigits(text);
  // Both sides of the point need digits, so "12." and ".5" fail; "1.2.3" fails because the second
  // part still holds a point.
  return AllDigits(text.substr(0, point)) && AllDigits(text.substr(point + 1));
}

std::optional<Rejection> CheckKind(const ProviderField& field, const std::string& what, const std::string& value,
                                   int format_code) {
  switch (field.kind) {
    case FieldKind::number:
      if (!AllDigits(value)) return Rejection{format_code, what + " is not a number"};
      // The digit check above has already refused an empty value, so this matches only real runs
      // of zeros such as "000".
      if (std::all_of(value.begin(), value.end(), [](char c) { return c == '0'; })) {
        return Rejection{23, what + ": no such phone or account"};
      }
      break;
    case FieldKind::decimal:
      if (!DecimalNumber(value)) return Rejection{format_code, what + " is not a decimal number"};
      break;
    case FieldKind::choice:
      if (std::find(field.choices.begin(), field.choices.end(), value) == field.choices.end()) {
        return Rejection{10, what + " is none of the field's items"};
      }
      break;
    case FieldKind::text: break;
  }
  return std::nullopt;
}

// Judges the customer's value of one field as the gateway sees it (after the client applied
// mask and format).
std::optional<Rejection> CheckValue(const ProviderField& field, const std::string& property, const std::string& value) {
  const int format_code = IsPhone(field) ? 8 : 9;
  const std::string what = property + " (" + field.id + ") = '" + value + "'";
  if (auto rejection = CheckKind(field, what, value, format_code)) return rejection;
  // A format rearranges the value: its length says nothing about the customer's input.
  if (!field.formatted) {
    const auto length = static_cast<int64_t>(value.size());
    // A limit of zero or less means no limit on that side. The length is counted in bytes.
    if ((field.min_size > 0 && length < field.min_size) || (field.max_size > 0 && length > field.max_size)) {
      return Rejection{format_code, what + " has a length outside " + std::to_string(field.min_size) + ".." +
                                        std::to_string(field.max_size)};
    }
  }
  return std::nullopt;
}

std::optional<Rejection> CheckConstant(const RequestProperty& property, const std::string& constant,
                                       const MessageField* sent) {
  if (!sent) return Rejection{10, "constant property " + property.name + " missing"};
  if (sent->value != constant) {
    return Rejection{10, "constant property " + property.name + " is '" + sent->value + "', not '" + constant + "'"};
  }
  return std::nullopt;
}

std::optional<Rejection> CheckProperty(const Provider& provider, const RequestProperty& property,
                                       const MessageField* sent) {
  const TemplateParts parts = SplitTemplate(property.value);
  // No placeholder means a constant, which must be sent and must match exactly.
  if (parts.keys.empty()) return CheckConstant(property, parts.literals[0], sent);
  if (parts.keys.size() != 1) return std::nullopt;  // several values in one text: not judged
  const ProviderField* field = provider.Field(parts.keys[0]);
  // A placeholder naming a field the provider does not have leaves the property unjudged.
  if (!field) return std::nullopt;
  if (!sent) {
    if (!field->required) return std::nullopt;
    return Rejection{IsPhone(*field) ? 8 : 9,
                     "property " + property.name + " for the required field " + field->id + " missing"};
  }
  const std::string& prefix = parts.literals[0];
  const std::string& suffix = parts.literals[1];
  const std::string& text = sent->value;
  // The size test keeps prefix and suffix from sharing characters: for "ab{ID}ba" the text "aba"
  // starts and ends correctly but has only 3 of the 4 fixed characters. Without it the unsigned
  // subtraction below would wrap around.
  if (text.size() < prefix.size() + suffix.size() || !text.starts_with(prefix) || !text.ends_with(suffix)) {
    return Rejection{10, "property " + property.name + " = '" + text + "' does not follow '" + property.value + "'"};
  }
  return CheckValue(*field, property.name, text.substr(prefix.size(), text.size() - prefix.size() - suffix.size()));
}

// AMOUNT and AMOUNT_ALL right after the base fields, each in the shortest decimal form. Any
// amounts are the client's to send: zero, and a full amount below the amount, pass.
std::optional<Rejection> ReadAmounts(const MessageFields& fields, ProviderRequest& request) {
  // The size is tested first so that the indexing that follows stays in bounds.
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
  // The request is filled only after both amounts have passed.
  request.amount = *amount;
  request.amount_all = *amount_all;
  request.properties.assign(fields.begin() + kBaseFieldCount + 2, fields.end());
  return std::nullopt;
}

bool Lists(const std::vector<RequestProperty>& properties, const std::string& name) {
  return std::any_of(properties.begin(), properties.end(), [&](const RequestProperty& p) { return p.name == name; });
}

// Every property sent must be one of the catalog's, in catalog order.
std::optional<Rejection> CheckPropertyOrder(const Provider& provider, const std::vector<RequestProperty>& catalog,
                                            const MessageFields& sent) {
  // The search resumes after the last match, so properties may be skipped but not reordered or
  // repeated. With a catalog of A, B, C, sending A, C passes; C, A and A, A are refused as out of
  // order.
  size_t next = 0;
  for (const auto& field : sent) {
    size_t at = next;
    while (at < catalog.size() && catalog[at].name != field.name) ++at;
    if (at == catalog.size()) {
      return Rejection{10, Lists(catalog, field.name)
                               ? "property " + field.name + " out of catalog order"
                               : "field " + field.name + " is not a property of provider " + provider.id};
    }
    next = at + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Rejection> CheckProviderRequest(const Provider& provider, RequestKind kind, const MessageFields& fields,
                                              ProviderRequest& request) {
  // Must come first, since it fills request.properties, which the later checks read. A rejection
  // further down leaves the request filled.
  if (auto rejection = ReadAmounts(fields, request)) return rejection;
  if (kind == RequestKind::status) {
    if (!request.properties.empty()) {
      return Rejection{10, "a status request carries no property, got " + request.properties[0].name};
    }
    return std::nullopt;
  }
  // A sale without parameters sends no property at all, not even the constant ones.
  if (request.properties.empty()) return std::nullopt;
  const std::vector<RequestProperty>& catalog = provider.Endpoint(kind).properties;
  if (auto rejection = CheckPropertyOrder(provider, catalog, request.properties)) return rejection;
  // Walks the catalog rather than the sent fields, so that a missing required property is noticed
  // too.
  for (const auto& property : catalog) {
    if (auto rejection = CheckProperty(provider, property, FindField(request.properties, property.name))) {
      return rejection;
    }
  }
  return std::nullopt;
}

// Picks the code for a property that differs from the one sent earlier, going by the provider's
// check endpoint: 17 if a placeholder in its template names a phone field, otherwise 19, which
// also covers constants and unknown properties.
int MismatchCode(const Provider& provider, const std::string& property) {
  for (const auto& param : provider.Endpoint(RequestKind::check).properties) {
    if (param.name != property) continue;
    for (const auto& key : SplitTemplate(param.value).keys) {
      if (const ProviderField* field = provider.Field(key); field && IsPhone(*field)) return 17;
    }
  }
  return 19;
}

}  // namespace halcyra::emulator
