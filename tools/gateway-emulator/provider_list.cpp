#include "tools/gateway-emulator/provider_list.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>

#include "platform/text/ascii_case.h"

namespace halcyra::emulator {
namespace {

// A decimal integer, or `fallback` when the text is not one.
int64_t IntegerOr(std::string_view text, int64_t fallback) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : fallback;
}

std::vector<int64_t> AccessNumbers(std::string_view text, const std::string& provider_id) {
  std::vector<int64_t> numbers;
  if (text.empty()) return numbers;
  for (size_t start = 0;;) {
    const size_t comma = text.find(',', start);
    const std::string_view piece = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) {
      throw std::runtime_error("provider " + provider_id + ": tt_list '" + std::string(text) +
                               "' is not a list of numbers");
    }
    numbers.push_back(value);
    if (comma == std::string_view::npos) return numbers;
    start = comma + 1;
  }
}

FieldKind KindOf(std::string_view type) {
  if (type == "number") return FieldKind::number;
  if (type.starts_with("number:float")) return FieldKind::decimal;
  if (type.starts_with("enum")) return FieldKind::choice;
  return FieldKind::text;
}

ProviderField ReadField(const pugi::xml_node& node) {
  ProviderField field;
  field.id = node.attribute("id").value();
  field.kind = KindOf(node.attribute("type").value());
  field.min_size = IntegerOr(node.attribute("min_size").value(), 0);
  field.max_size = IntegerOr(node.attribute("max_size").value(), 0);
  const std::string required = AsciiLowerText(node.attribute("required").value());
  field.required = required.empty() || required == "true";
  field.masked = *node.child("mask").text().get() != '\0';
  field.formatted = *node.child("format").text().get() != '\0';
  if (field.kind == FieldKind::choice) {
    for (const pugi::xml_node item : node.child("enum").children("item")) {
      field.choices.emplace_back(item.attribute("value").value());
    }
  }
  return field;
}

void ReadEndpoints(const pugi::xml_node& processor, Provider& provider) {
  for (const pugi::xml_node request : processor.children("request")) {
    const std::string_view name = request.attribute("name").value();
    const auto kind = name == "check"     ? RequestKind::check
                      : name == "payment" ? RequestKind::payment
                      : name == "status"  ? RequestKind::status
                                          : std::optional<RequestKind>();
    if (!kind) continue;
    ProviderEndpoint endpoint;
    endpoint.url = request.child("url").text().get();
    for (const pugi::xml_node property : request.children("request_property")) {
      endpoint.properties.push_back({property.attribute("name").value(), property.attribute("value").value()});
    }
    provider.endpoints[static_cast<size_t>(*kind)] = std::move(endpoint);
  }
}

Provider ReadProvider(const pugi::xml_node& node) {
  Provider provider;
  provider.id = node.attribute("id").value();
  provider.cid = IntegerOr(node.child("cid").text().get(), 0);
  provider.tt_list = AccessNumbers(node.child("tt_list").text().get(), provider.id);
  for (const pugi::xml_node field : node.child("fields").children()) {
    if (field.type() == pugi::node_element) provider.fields.push_back(ReadField(field));
  }
  ReadEndpoints(node.child("processor"), provider);
  return provider;
}

bool Enabled(const pugi::xml_node& node) {
  const pugi::xml_node enabled = node.child("enabled");
  return !enabled || IntegerOr(enabled.text().get(), 1) != 0;
}

}  // namespace

const ProviderField* Provider::Field(std::string_view field_id) const {
  const auto found =
      std::find_if(fields.begin(), fields.end(), [&](const ProviderField& f) { return f.id == field_id; });
  return found == fields.end() ? nullptr : &*found;
}

void ProviderList::Load(const pugi::xml_node& root) {
  providers_.clear();
  by_id_.clear();
  for (const pugi::xml_node node : root.children()) {
    if (node.type() == pugi::node_element && Enabled(node)) providers_.push_back(ReadProvider(node));
  }
  for (size_t i = 0; i < providers_.size(); ++i) by_id_.try_emplace(providers_[i].id, i);
}

const Provider* ProviderList::Find(std::string_view id) const {
  const auto found = by_id_.find(std::string(id));
  return found == by_id_.end() ? nullptr : &providers_[found->second];
}

}  // namespace halcyra::emulator
