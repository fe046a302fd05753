#include "tools/gateway-emulator/catalog.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "driver/catalog/group_item.h"

namespace halcyra::emulator {
namespace {

constexpr TCatalogLimits kServedCatalogLimits{1'000'000, 10'000'000};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read '" + path + "'");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Built anew rather than replaced in place: each replacement in place moves the rest of the
// text, quadratic in a catalog of a hundred thousand providers.
std::string ReplaceAll(const std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  std::string out;
  out.reserve(text.size());
  size_t done = 0;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, done)) {
    out.append(text, done, at - done).append(to);
    done = at + from.size();
  }
  return out.append(text, done);
}

pugi::xml_document ParseXml(const std::string& text, const std::string& name) {
  pugi::xml_document document;
  if (!document.load_buffer(text.data(), text.size())) throw std::runtime_error(name + " is not XML");
  return document;
}

// The path of an address on the gateway's origin, without query; empty for other addresses.
std::string PathOnOrigin(const std::string& url, const std::string& origin) {
  if (!url.starts_with(origin)) return {};
  std::string path = url.substr(origin.size());
  if (!path.starts_with("/")) return {};
  return path.substr(0, path.find_first_of("?#"));
}

}  // namespace

Catalog::Catalog(const std::string& folder, const std::string& file_origin, const std::string& gateway_origin) {
  const std::string base = folder.ends_with("/") ? folder : folder + "/";
  operators_text_ = ReplaceAll(ReadFile(base + "ru_operators.xml"), file_origin, gateway_origin);
  category_text_ = ReadFile(base + "ru_category.xml");
  try {
    // A test gateway may serve more providers than a point takes.
    providers_.LoadFromXML(ParseXml(operators_text_, "ru_operators.xml"), kServedCatalogLimits);
    TGroupItem tree;
    tree.LoadFromXML(ParseXml(category_text_, "ru_category.xml"));
  } catch (const std::exception& error) {
    throw std::runtime_error("the sample catalog in '" + folder + "' does not load: " + error.what());
  }
  for (size_t i = 0; i < providers_.Count(); ++i) {
    const TServiceProvider& provider = providers_[i];
    for (TSvcMethod kind : {TSvcMethod::check, TSvcMethod::payment, TSvcMethod::status}) {
      std::string path = PathOnOrigin(provider.GetRequest(kind).Url, gateway_origin);
      if (!path.empty()) routes_.push_back({std::move(path), {&provider, kind}});
    }
  }
}

std::vector<ProviderRoute> Catalog::Route(std::string_view path) const {
  std::vector<ProviderRoute> found;
  for (const auto& entry : routes_) {
    if (entry.path == path) found.push_back(entry.route);
  }
  return found;
}

}  // namespace halcyra::emulator
