#include "tools/gateway-emulator/catalog.h"

#include <pugixml.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace halcyra::emulator {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read '" + path + "'");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void ParseXml(const std::string& text, const std::string& name, pugi::xml_document& document) {
  const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
  if (!parsed) throw std::runtime_error(name + " is not XML: " + parsed.description());
  if (!document.document_element()) throw std::runtime_error(name + " has no root element");
}

// The path of an address on the gateway's origin, without query; empty for other addresses.
std::string PathOnOrigin(const std::string& url, const std::string& origin) {
  if (!url.starts_with(origin)) return {};
  std::string path = url.substr(origin.size());
  if (!path.starts_with("/")) return {};
  return path.substr(0, path.find_first_of("?#"));
}

}  // namespace

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string result;
  result.reserve(text.size());
  size_t done = 0;
  for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, done)) {
    result.append(text, done, at - done).append(to);
    done = at + from.size();
  }
  return result.append(text, done);
}

Catalog::Catalog(const std::string& folder, const std::string& file_origin, const std::string& gateway_origin) {
  const std::string base = folder.ends_with("/") ? folder : folder + "/";
  operators_text_ = ReplaceAll(ReadFile(base + "ru_operators.xml"), file_origin, gateway_origin);
  category_text_ = ReadFile(base + "ru_category.xml");
  try {
    pugi::xml_document operators;
    ParseXml(operators_text_, "ru_operators.xml", operators);
    providers_.Load(operators.document_element());
    pugi::xml_document category;
    ParseXml(category_text_, "ru_category.xml", category);
  } catch (const std::exception& error) {
    throw std::runtime_error("the catalog in '" + folder + "' does not load: " + error.what());
  }
  for (size_t i = 0; i < providers_.size(); ++i) {
    const Provider& provider = providers_[i];
    for (RequestKind kind : kRequestKinds) {
      std::string path = PathOnOrigin(provider.Endpoint(kind).url, gateway_origin);
      if (!path.empty()) routes_[std::move(path)].push_back({&provider, kind});
    }
  }
}

std::vector<ProviderRoute> Catalog::Route(std::string_view path) const {
  const auto found = routes_.find(std::string(path));
  return found == routes_.end() ? std::vector<ProviderRoute>() : found->second;
}

}  // namespace halcyra::emulator
