// The JSON forms of requests and responses: their public properties by name. Nothing in the
// driver depends on them; they exist for diagnosis and tooling.
#include "driver/http/http_error.h"
#include "driver/http/http_request.h"
#include "driver/http/http_response.h"

namespace halcyra {
namespace {

using nlohmann::json;

// Callers of the text overloads get malformed JSON reported as HttpError, not as the library's own
// exception.
json ParseJsonForm(std::string_view text) {
  try {
    return json::parse(text);
  } catch (const json::exception& e) {
    throw HttpError(e.what());
  }
}

// A missing or null property leaves the target as it was. A value of the wrong type makes get
// throw a json exception, which the calling AssignFromJSON turns into HttpError.
template <typename Value, typename Setter>
void AssignIfPresent(const json& object, const char* name, Setter set) {
  auto it = object.find(name);
  if (it != object.end() && !it->is_null()) set(it->template get<Value>());
}

// The reverse of value_or(json()) in the AsJSONObject methods: an absent body is written as null,
// and null is read back as absent.
std::optional<json> OptionalJson(const json& value) {
  return value.is_null() ? std::nullopt : std::optional<json>(value);
}

}  // namespace

// Every inner pair starts with a string, which is what makes nlohmann build an object from the
// outer list instead of an array.
json THttpRequest::AsJSONObject() const {
  return {{"HTTPMethod", MethodName(FHTTPMethod)},
          {"HeadersText", HeadersText()},
          {"Boundary", FBoundary},
          {"Host", Host()},
          {"Port", Port()},
          {"PATH", PATH()},
          {"Document", Document()},
          {"Protocol", Protocol()},
          {"URI", URI()},
          {"BinaryResponseContent", FBinaryResponseContent},
          {"JsonBody", FJsonBody.value_or(json())},
          {"StringBody", FStringBody}};
}

std::string THttpRequest::AsJSON(bool Ident, bool /*UniversalTime: no dates here*/) const {
  return CompactJsonText(AsJSONObject(), Ident ? 2 : -1);
}

// ParseJsonForm returns a json value, so the call goes to the overload below and not back to this
// one.
void THttpRequest::AssignFromJSON(const std::string& JSON) { AssignFromJSON(ParseJsonForm(JSON)); }

void THttpRequest::AssignFromJSON(const json& JSON) {
  if (!JSON.is_object()) throw HttpError("JSON form of a request must be an object");
  try {
    AssignIfPresent<std::string>(JSON, "URI", [&](const std::string& v) { SetURI(v); });
    AssignIfPresent<std::string>(JSON, "HTTPMethod", [&](const std::string& v) {
      if (auto method = MethodFromName(v)) FHTTPMethod = *method;
    });
    AssignIfPresent<std::string>(JSON, "Boundary", [&](std::string v) { FBoundary = v; });
    AssignIfPresent<std::string>(JSON, "Host", [&](std::string v) { SetHost(v); });
    AssignIfPresent<uint32_t>(JSON, "Port", [&](uint32_t v) { SetPort(v); });
    AssignIfPresent<std::string>(JSON, "PATH", [&](std::string v) { SetPATH(v); });
    AssignIfPresent<std::string>(JSON, "Document", [&](std::string v) { SetDocument(v); });
    AssignIfPresent<std::string>(JSON, "Protocol", [&](std::string v) { SetProtocol(v); });
    AssignIfPresent<bool>(JSON, "BinaryResponseContent", [&](bool v) { FBinaryResponseContent = v; });
    if (auto it = JSON.find("JsonBody"); it != JSON.end()) FJsonBody = OptionalJson(*it);
    AssignIfPresent<std::string>(JSON, "StringBody", [&](std::string v) { FStringBody = v; });
  } catch (const json::exception& e) {
    throw HttpError(e.what());
  }
}

// Calls itself for each included response, so the form nests as deep as the responses do.
json THttpResponse::AsJSONObject() const {
  // Starts as an explicit array so that a response without included ones gives [] and not null.
  json included = json::array();
  for (const auto& response : FIncludedResponses) included.push_back(response->AsJSONObject());
  return {{"StatusCode", FStatusCode},
          {"StatusOK", StatusOK()},
          {"StatusMessage", FStatusMessage},
          {"ContentType", ContentType()},
          {"HeadersText", HeadersText()},
          {"IncludedResponses", included},
          {"JsonBody", FJsonBody.value_or(json())},
          {"StringBody", FStringBody}};
}

std::string THttpResponse::AsJSON(bool Ident, bool /*UniversalTime: no dates here*/) const {
  return CompactJsonText(AsJSONObject(), Ident ? 2 : -1);
}

void THttpResponse::AssignFromJSON(const std::string& JSON) { AssignFromJSON(ParseJsonForm(JSON)); }

// Like the request form, this changes only what the JSON names and does not roll back when a later
// property throws.
void THttpResponse::AssignFromJSON(const json& JSON) {
  if (!JSON.is_object()) throw HttpError("JSON form of a response must be an object");
  try {
    AssignIfPresent<int32_t>(JSON, "StatusCode", [&](int32_t v) { FStatusCode = v; });
    AssignIfPresent<std::string>(JSON, "StatusMessage", [&](std::string v) { FStatusMessage = v; });
    if (auto it = JSON.find("JsonBody"); it != JSON.end()) FJsonBody = OptionalJson(*it);
    AssignIfPresent<std::string>(JSON, "StringBody", [&](std::string v) { FStringBody = v; });
    // A missing property or one that is no array keeps the present list, while an empty array
    // clears it. The old list is dropped before the items are read, so a bad item leaves only
    // those before it.
    if (auto it = JSON.find("IncludedResponses"); it != JSON.end() && it->is_array()) {
      FIncludedResponses.clear();
      for (const json& item : *it) {
        auto included = std::make_unique<THttpResponse>();
        // The recursive call makes the same demand on each item: one that is not an object throws
        // HttpError.
        included->AssignFromJSON(item);
        FIncludedResponses.push_back(std::move(included));
      }
    }
  } catch (const json::exception& e) {
    throw HttpError(e.what());
  }
}

}  // namespace halcyra
