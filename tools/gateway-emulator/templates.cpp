#include "tools/gateway-emulator/templates.h"

#include <algorithm>

namespace halcyra::emulator {

std::vector<std::pair<std::string, std::string>> ReadFieldsText(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string key, value;
  bool in_value = false;
  auto end_pair = [&] {
    if (!key.empty() && in_value) pairs.emplace_back(key, value);
    key.clear();
    value.clear();
    in_value = false;
  };
  // For example, "a:1:2|b|:x|c:" yields a with "12" and c with an empty value; b has no colon and
  // ":x" has no key, so both are dropped.
  for (char c : text) {
    if (c == ':') {
      in_value = true;
    } else if (c == '|') {
      end_pair();
    } else {
      (in_value ? value : key) += c;
    }
  }
  // The last pair has no "|" after it, so it is ended here. After a trailing "|" this adds
  // nothing.
  end_pair();
  return pairs;
}

std::string TemplateStore::Add(const std::string& phone, int64_t provider_id, const std::string& name,
                               const std::string& fields) {
  std::lock_guard lock(mutex_);
  // One counter serves all phone numbers, so an id is not repeated between customers.
  StoredTemplate entry{std::to_string(next_id_++), provider_id, name, fields};
  by_phone_[phone].push_back(entry);
  return entry.id;
}

bool TemplateStore::Delete(const std::string& phone, const std::string& id) {
  std::lock_guard lock(mutex_);
  const auto found = by_phone_.find(phone);
  if (found == by_phone_.end()) return false;
  // The phone's entry stays in the map even when its last template goes.
  return std::erase_if(found->second, [&](const StoredTemplate& t) { return t.id == id; }) > 0;
}

std::vector<StoredTemplate> TemplateStore::List(const std::string& phone) {
  std::lock_guard lock(mutex_);
  const auto found = by_phone_.find(phone);
  return found == by_phone_.end() ? std::vector<StoredTemplate>() : found->second;
}

std::string TemplateStore::ListText(const std::vector<StoredTemplate>& list) {
  nlohmann::json array = nlohmann::json::array();
  for (const auto& entry : list) {
    array.push_back({{"ID", entry.id},
                     {"FIELDS", entry.fields},
                     {"PROVIDER_ID", entry.provider_id},
                     {"TEMPLATE_NAME", entry.name}});
  }
  // Invalid UTF-8 from a client is replaced rather than thrown on.
  return array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json TemplateStore::ToJson() {
  std::lock_guard lock(mutex_);
  nlohmann::json all = nlohmann::json::object();
  for (const auto& [phone, list] : by_phone_) {
    nlohmann::json::array_t entries;
    for (const auto& entry : list) {
      entries.push_back(
          {{"id", entry.id}, {"provider_id", entry.provider_id}, {"name", entry.name}, {"fields", entry.fields}});
    }
    all[phone] = entries;
  }
  return all;
}

}  // namespace halcyra::emulator
