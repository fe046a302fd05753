#pragma once
// One provider of the catalog: its input fields, its three gateway requests and its receipt
// variables.
#include <pugixml.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/catalog/field.h"
#include "driver/catalog/params.h"
#include "driver/catalog/request.h"

namespace halcyra {

class TServiceProvider {
 public:
  TServiceProvider() = default;
  // Reads one provider element; raises XmlStructureError when it is malformed.
  explicit TServiceProvider(const pugi::xml_node& element);
  // The same for an element whose `enabled` is not 0; null for one the catalog leaves out, which
  // is not read any further.
  static std::unique_ptr<TServiceProvider> FromEnabledElement(const pugi::xml_node& element);
  // Fills an empty provider element.
  void SaveToXML(pugi::xml_node element) const;

  TRequest& GetRequest(TSvcMethod method);
  const TRequest& GetRequest(TSvcMethod method) const;

  // First field whose id equals `id` exactly; null when none.
  TField* GetField(std::string_view id);
  const TField* GetField(std::string_view id) const;

  // Replaces the value of every pair that names a field by that field's formatted value.
  void FormatParamsValues(TParamsArray& params) const;

  std::vector<TField> FFields;
  std::string FName;
  int32_t FCid = 0;
  std::vector<int32_t> FTTList;
  std::string FId;
  TParamsArray FReceiptParams;
  std::string FRecTemplateFile;  // empty: the default receipt template
  TRequest FCheckRequest;
  TRequest FPaymentRequest;
  TRequest FStatusRequest;

  friend bool operator==(const TServiceProvider&, const TServiceProvider&) = default;

 private:
  struct ElementParts;  // where the element keeps each value, found in one pass
  explicit TServiceProvider(const ElementParts& parts);
  void ReadProcessor(const pugi::xml_node& processor);
  void ReadReceipts(const pugi::xml_node& receipts);
  void SaveProcessor(pugi::xml_node processor) const;
  void SaveReceipts(pugi::xml_node receipts) const;
};

}  // namespace halcyra
