#include "driver/catalog/service_provider.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "driver/catalog/catalog_errors.h"
#include "driver/catalog/int_text.h"
#include "driver/catalog/xml_nodes.h"

namespace halcyra {
namespace {

// SaveProcessor writes the requests in this order.
constexpr TSvcMethod kMethods[] = {TSvcMethod::check, TSvcMethod::payment, TSvcMethod::status};
// Indexed by the enum's number, so the names must keep the order check 0, payment 1, status 2.
constexpr const char* kMethodNames[] = {"check", "payment", "status"};

const char* MethodName(TSvcMethod method) { return kMethodNames[static_cast<int>(method)]; }

std::optional<TSvcMethod> MethodByName(const char* name) {
  for (TSvcMethod method : kMethods) {
    if (NameIs(name, MethodName(method))) return method;
  }
  return std::nullopt;
}

// The list without the XML white space around it; a text of white space alone is no list.
std::vector<int32_t> ReadIntList(std::string_view text) {
  std::string_view list = TrimXmlSpace(text);
  // StrToIntList would accept the trimmed-away text as an empty list, so white space alone is
  // caught here; a truly empty text gives an empty list.
  if (list.empty() && !text.empty()) throw XmlStructureError();
  try {
    // Spaces inside the list are refused: "1, 2" fails on the piece " 2".
    return StrToIntList(list);
  } catch (const ConvertError&) {
    throw XmlStructureError();
  }
}

TRequest ReadRequest(const pugi::xml_node& element) {
  TRequest request;
  request.RequestParams.reserve(CountChildrenNamed(element, "request_property"));
  pugi::xml_node url;
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    const char* name = child.name();
    if (NameIs(name, "request_property")) {
      request.RequestParams.push_back(ReadParamAttrs(child));
    } else if (!url && NameIs(name, "url")) {
      url = child;
    }
  }
  request.Url = TextView(url);
  return request;
}

// The children a provider's values are read from, the first of each name.
constexpr std::array kProviderParts = {"name", "cid", "tt_list", "enabled", "fields", "processor", "receipts"};
enum ProviderPart : size_t { kName, kCid, kTTList, kEnabled, kFields, kProcessor, kReceipts };

}  // namespace

struct TServiceProvider::ElementParts {
  explicit ElementParts(const pugi::xml_node& provider)
      : element(provider), children(FirstChildrenNamed(provider, kProviderParts)) {}
  // Only an `enabled` holding the integer 0 leaves a provider out.
  bool Enabled() const { return StrToIntDef(TrimXmlSpace(TextView(children[kEnabled])), 1) != 0; }

  pugi::xml_node element;
  std::array<pugi::xml_node, kProviderParts.size()> children;
};

TServiceProvider::TServiceProvider(const pugi::xml_node& element) : TServiceProvider(ElementParts(element)) {}

std::unique_ptr<TServiceProvider> TServiceProvider::FromEnabledElement(const pugi::xml_node& element) {
  const ElementParts parts(element);
  if (!parts.Enabled()) return nullptr;
  return std::unique_ptr<TServiceProvider>(new TServiceProvider(parts));
}

TServiceProvider::TServiceProvider(const ElementParts& parts)
    : FName(TextView(parts.children[kName])),
      FCid(StrToIntDef(TrimXmlSpace(TextView(parts.children[kCid])), 0)),
      FTTList(ReadIntList(TextView(parts.children[kTTList]))),
      FId(parts.element.attribute("id").value()) {
  // Sized once: a field is large, and growing by doubling would move the earlier ones each time.
  const pugi::xml_node fields = parts.children[kFields];
  FFields.reserve(CountChildElements(fields));
  ForEachChildElement(fields, [this](const pugi::xml_node& field) { FFields.emplace_back(field); });
  ReadProcessor(parts.children[kProcessor]);
  ReadReceipts(parts.children[kReceipts]);
}

void TServiceProvider::ReadProcessor(const pugi::xml_node& processor) {
  ForEachChildNamed(processor, "request", [this](const pugi::xml_node& element) {
    // Unknown names are ignored; a repeated name overwrites the earlier request.
    if (std::optional<TSvcMethod> method = MethodByName(element.attribute("name").value())) {
      GetRequest(*method) = ReadRequest(element);
    }
  });
}

void TServiceProvider::ReadReceipts(const pugi::xml_node& receipts) {
  FReceiptParams.reserve(CountChildrenNamed(receipts, "parameter"));
  pugi::xml_node receipt;
  for (pugi::xml_node child = receipts.first_child(); child; child = child.next_sibling()) {
    const char* name = child.name();
    if (NameIs(name, "parameter")) {
      FReceiptParams.push_back(ReadParamAttrs(child));
    } else if (!receipt && NameIs(name, "receipt")) {
      receipt = child;
    }
  }
  FRecTemplateFile = receipt.attribute("template").value();
}

void TServiceProvider::SaveToXML(pugi::xml_node element) const {
  AppendAttr(element, "id", FId);
  AppendTextChild(element, "cid", std::to_string(FCid));
  AppendTextChild(element, "name", FName);
  AppendTextChild(element, "tt_list", IntListToStr(FTTList));
  pugi::xml_node fields = element.append_child("fields");
  for (const TField& field : FFields) field.SaveToXML(fields.append_child("field"));
  SaveProcessor(element.append_child("processor"));
  SaveReceipts(element.append_child("receipts"));
}

void TServiceProvider::SaveProcessor(pugi::xml_node processor) const {
  for (TSvcMethod method : kMethods) {
    const TRequest& request = GetRequest(method);
    pugi::xml_node element = processor.append_child("request");
    AppendAttr(element, "name", MethodName(method));
    AppendTextChild(element, "url", request.Url);
    for (const TParam& property : request.RequestParams) AppendParamChild(element, "request_property", property);
  }
}

void TServiceProvider::SaveReceipts(pugi::xml_node receipts) const {
  for (const TParam& parameter : FReceiptParams) AppendParamChild(receipts, "parameter", parameter);
  if (!FRecTemplateFile.empty()) AppendAttr(receipts.append_child("receipt"), "template", FRecTemplateFile);
}

TRequest& TServiceProvider::GetRequest(TSvcMethod method) {
  // The cast only undoes the const added by as_const; the object itself was reached as non-const.
  return const_cast<TRequest&>(std::as_const(*this).GetRequest(method));
}

const TRequest& TServiceProvider::GetRequest(TSvcMethod method) const {
  switch (method) {
    case TSvcMethod::payment: return FPaymentRequest;
    case TSvcMethod::status: return FStatusRequest;
    case TSvcMethod::check: break;
  }
  return FCheckRequest;
}

TField* TServiceProvider::GetField(std::string_view id) {
  return const_cast<TField*>(std::as_const(*this).GetField(id));
}

const TField* TServiceProvider::GetField(std::string_view id) const {
  auto it = std::find_if(FFields.begin(), FFields.end(), [id](const TField& f) { return f.FId == id; });
  // The pointer leads into FFields and may dangle once that vector grows or is replaced.
  return it == FFields.end() ? nullptr : &*it;
}

void TServiceProvider::FormatParamsValues(TParamsArray& params) const {
  for (TParam& param : params) {
    // Pairs that name no field keep their value. Call this once per list: with mask "XX-XX" and no
    // format, "12-34" becomes "1234", and a second pass would make it "124". A FieldFormatError
    // part way leaves the earlier pairs already changed.
    if (const TField* field = GetField(param.Key)) param.Value = field->GetFieldData(param.Value);
  }
}

}  // namespace halcyra
