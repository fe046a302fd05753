#pragma once
// Payment templates the gateway keeps under a customer's phone number, and the texts they
// travel in: the fields text (key:value|key:value) and the JSON list of PAY_TEMPLATES.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace halcyra::emulator {

struct StoredTemplate {
  std::string id;
  int64_t provider_id = 0;
  std::string name;
  std::string fields;  // fields text, as received
};

// The pairs of a fields text as the client reads them: a pair without ":" or with an empty key
// is dropped, a second ":" in a pair is dropped.
std::vector<std::pair<std::string, std::string>> ReadFieldsText(const std::string& text);

class TemplateStore {
 public:
  // The new template's id.
  std::string Add(const std::string& phone, int64_t provider_id, const std::string& name, const std::string& fields);
  bool Delete(const std::string& phone, const std::string& id);
  std::vector<StoredTemplate> List(const std::string& phone);
  // The PAY_TEMPLATES value for a list: a one-line JSON array.
  static std::string ListText(const std::vector<StoredTemplate>& list);
  nlohmann::json ToJson();

 private:
  std::mutex mutex_;
  std::map<std::string, std::vector<StoredTemplate>> by_phone_;
  uint64_t next_id_ = 700001;
};

}  // namespace halcyra::emulator
