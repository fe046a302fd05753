#include "driver/catalog/service_providers.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "driver/catalog/catalog_errors.h"
#include "driver/catalog/int_text.h"
#include "driver/catalog/xml_file.h"
#include "driver/support/trusted_files.h"
#include "driver/catalog/xml_nodes.h"

namespace halcyra {
namespace {

// The providers of a document, and their fields, counted before any is built: a provider or a
// field costs hundreds of bytes in the model however short its element is.
size_t CheckedProviderCount(const pugi::xml_node& root, const TCatalogLimits& limits) {
  size_t providers = 0;
  size_t fields = 0;
  ForEachChildElement(root, [&](const pugi::xml_node& element) {
    ++providers;
    ForEachChildElement(element.child("fields"), [&fields](const pugi::xml_node&) { ++fields; });
  });
  if (providers > limits.providers) throw CatalogLimitError(limits.providers, "операторов");
  if (fields > limits.fields) throw CatalogLimitError(limits.fields, "полей");
  return providers;
}

constexpr TCatalogLimits kDefaultLimits;

}  // namespace

void TServiceProviders::LoadFromFile(const std::string& fileName) {
  Clear();
  ReadCatalogFile(fileName, [&] {
    std::string bytes;
    try {
      bytes = ReadWholeFile(fileName);
    } catch (const UntrustedFileError&) {
      throw;  // its text says which file was refused and why
    } catch (const std::exception&) {
      throw XmlStructureError();
    }
    LoadFromBytes(std::move(bytes));
  });
}

void TServiceProviders::LoadFromBytes(std::string bytes) {
  Clear();
  pugi::xml_document document;  // points into `bytes`
  try {
    if (!ParseXmlInPlace(bytes, document, kMaxCatalogNodes)) throw XmlStructureError();
  } catch (const CatalogLimitError&) {
    throw;
  } catch (const std::exception&) {
    throw XmlStructureError();
  }
  ReadProviders(document, kDefaultLimits, FreeRead::yes);
}

void TServiceProviders::LoadFromXML(const pugi::xml_document& document, const TCatalogLimits& limits) {
  ReadProviders(document, limits, FreeRead::no);
}

void TServiceProviders::ReadProviders(const pugi::xml_document& document, const TCatalogLimits& limits,
                                      FreeRead freeRead) {
  Clear();
  try {
    pugi::xml_node root = document.document_element();
    if (!root) throw XmlStructureError();
    const size_t count = CheckedProviderCount(root, limits);
    FItems.reserve(count);
    FIndex.reserve(count);
    for (pugi::xml_node element = root.first_child(), next; element; element = next) {
      next = element.next_sibling();
      if (element.type() != pugi::node_element) continue;
      if (auto provider = TServiceProvider::FromEnabledElement(element)) Push(std::move(provider));
      // The nodes of a provider lie together: freed as it is read, their pages make room for the
      // model, and the load never holds the whole document and the whole model at once.
      if (freeRead == FreeRead::yes) root.remove_child(element);
    }
  } catch (const CatalogLimitError&) {
    throw;
  } catch (const std::exception&) {
    throw XmlStructureError();
  }
}

void TServiceProviders::SaveToFile(const std::string& fileName) const {
  pugi::xml_document document;
  document.append_child("operators");
  SaveToXML(document);
  WriteXmlFile(document, fileName);
}

void TServiceProviders::SaveToXML(pugi::xml_document& document) const {
  pugi::xml_node root = document.document_element();
  // An existing root keeps its name and children, and the providers go after them.
  if (!root) root = document.append_child("operators");
  for (const auto& provider : FItems) provider->SaveToXML(root.append_child("operator"));
}

TServiceProvider* TServiceProviders::GetProvider(std::string_view id) {
  return const_cast<TServiceProvider*>(std::as_const(*this).GetProvider(id));
}

const TServiceProvider* TServiceProviders::GetProvider(std::string_view id) const {
  auto it = FIndex.find(id);
  return it == FIndex.end() ? nullptr : it->second;
}

void TServiceProviders::Push(std::unique_ptr<TServiceProvider> provider) {
  FItems.push_back(std::move(provider));
  TServiceProvider* added = FItems.back().get();
  FIndex.try_emplace(added->FId, added);  // an earlier one of the same id stays first
}

TServiceProvider& TServiceProviders::Add(std::unique_ptr<TServiceProvider> provider) {
  if (!provider) throw std::invalid_argument("null provider");
  Push(std::move(provider));
  return *FItems.back();
}

void TServiceProviders::Delete(size_t index) {
  if (index >= FItems.size()) throw std::out_of_range("provider index out of range");
  const std::unique_ptr<TServiceProvider> removed = std::move(FItems[index]);
  FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(index));
  const auto entry = FIndex.find(removed->FId);
  if (entry == FIndex.end() || entry->second != removed.get()) return;
  FIndex.erase(entry);
  // A later provider of the same id becomes the first one.
  const auto later = std::find_if(FItems.begin() + static_cast<std::ptrdiff_t>(index), FItems.end(),
                                  [&removed](const auto& p) { return p->FId == removed->FId; });
  if (later != FItems.end()) FIndex.emplace((*later)->FId, later->get());
}

void TServiceProviders::KeepOnly(const std::function<bool(const TServiceProvider&)>& keep) {
  std::erase_if(FItems, [&keep](const auto& provider) { return !keep(*provider); });
  Reindex();
}

void TServiceProviders::Clear() {
  FIndex.clear();
  FItems.clear();
}

void TServiceProviders::Reindex() {
  FIndex.clear();
  FIndex.reserve(FItems.size());
  for (const auto& provider : FItems) FIndex.try_emplace(provider->FId, provider.get());
}

}  // namespace halcyra
