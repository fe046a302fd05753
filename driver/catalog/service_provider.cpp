#include "driver/catalog/service_provider.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "driver/catalog/catalog_errors.h"
#include "driver/catalog/int_text.h"
#include "driver/catalog/xml_nodes.h"

namespace halcyra {
namespace {

constexpr TSvcMethod kMethods[] = {TSvcMethod::check, TSvcMethod::payment, TSvcMethod::status};
constexpr const char* kMethodNames[] = {"check", "payment", "status"};

const char* MethodName(TSvcMethod method) { return kMethodNames[static_cast<int>(method)]; }

std::optional<TSvcMethod> MethodByName(const char* name) {
  for (TSvcMethod method : kMethods) {
    if (std::strcmp(MethodName(method), name) == 0) return method;
  }
  return std::nullopt;
}

// The list without the XML white space around it; a text of white space alone is no list.
std::vector<int32_t> ReadIntList(std::string_view text) {
  std::string_view list = TrimXmlSpace(text);
  if (list.empty() && !text.empty()) throw XmlStructureError();
  try {
    return StrToIntList(list);
  } catch (const ConvertError&) {
    throw XmlStructureError();
  }
}

TRequest ReadRequest(const pugi::xml_node& element) {
  TRequest request;
  request.Url = ChildText(element, "url");
  for (pugi::xml_node property : element.children("request_property")) {
    request.RequestParams.push_back(ReadParamAttrs(property));
  }
  return request;
}

}  // namespace

TServiceProvider::TServiceProvider(const pugi::xml_node& element)
    : FName(ChildText(element, "name")),
      FCid(StrToIntDef(ChildNumberView(element, "cid"), 0)),
      FTTList(ReadIntList(ChildView(element, "tt_list"))),
      FId(AttrText(element, "id")) {
  // Sized once: a field is large, and growing by doubling would move the earlier ones each time.
  const pugi::xml_node fields = element.child("fields");
  size_t count = 0;
  ForEachChildElement(fields, [&count](const pugi::xml_node&) { ++count; });
  FFields.reserve(count);
  ForEachChildElement(fields, [this](const pugi::xml_node& field) { FFields.emplace_back(field); });
  ReadProcessor(element.child("processor"));
  ReadReceipts(element.child("receipts"));
}

void TServiceProvider::ReadProcessor(const pugi::xml_node& processor) {
  for (pugi::xml_node element : processor.children("request")) {
    // Unknown names are ignored; a repeated name overwrites the earlier request.
    if (std::optional<TSvcMethod> method = MethodByName(element.attribute("name").value())) {
      GetRequest(*method) = ReadRequest(element);
    }
  }
}

void TServiceProvider::ReadReceipts(const pugi::xml_node& receipts) {
  for (pugi::xml_node parameter : receipts.children("parameter")) {
    FReceiptParams.push_back(ReadParamAttrs(parameter));
  }
  FRecTemplateFile = AttrText(receipts.child("receipt"), "template");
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
  return it == FFields.end() ? nullptr : &*it;
}

void TServiceProvider::FormatParamsValues(TParamsArray& params) const {
  for (TParam& param : params) {
    if (const TField* field = GetField(param.Key)) param.Value = field->GetFieldData(param.Value);
  }
}

}  // namespace halcyra
