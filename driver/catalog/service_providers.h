#pragma once
// The provider catalog: an owning list of providers in file order, read from and written to
// the catalog file, with an index by id beside the order (a sale looks its provider up among
// tens of thousands).
#include <pugixml.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "driver/catalog/service_provider.h"

namespace halcyra {

// The most providers, and fields of all providers together, a catalog may hold (CatalogLimitError):
// room for the hundred thousand providers the index is built to look up, with four fields each
// on average. Each costs hundreds of bytes in the model however short its element, so the bounds
// keep a hostile file of tiny elements to some 40 MB of providers and 80 MB of fields.
inline constexpr size_t kMaxProviders = 100'000;
inline constexpr size_t kMaxFields = 400'000;

// The limits a reader applies; the driver's are the constants above, a tool serving catalogs
// larger than a point takes may set its own.
struct TCatalogLimits {
  size_t providers = kMaxProviders;
  size_t fields = kMaxFields;
};

class TServiceProviders {
 public:
  // Empties the list and reads the file. A file over kMaxCatalogNodes, kMaxProviders or kMaxFields
  // raises CatalogTooLargeError; any other failure, the file's absence included,
  // XmlStructureError; the list then holds the providers read before the failure.
  void LoadFromFile(const std::string& fileName);
  // What LoadFromFile does with the file's bytes once read; over a limit CatalogLimitError.
  void LoadFromBytes(std::string bytes);
  // Empties the list and adds a provider for every enabled child element of the root. More
  // providers or fields than the limits raise CatalogLimitError, before any provider is built.
  void LoadFromXML(const pugi::xml_document& document, const TCatalogLimits& limits = {});
  // Replaces the file; raises SystemError when the old file cannot be deleted or the new one
  // written.
  void SaveToFile(const std::string& fileName) const;
  // Appends one `operator` element per provider to the root, creating `operators` when the
  // document has none.
  void SaveToXML(pugi::xml_document& document) const;

  // First provider whose id equals `id` exactly; null when none.
  TServiceProvider* GetProvider(std::string_view id);
  const TServiceProvider* GetProvider(std::string_view id) const;

  // A provider's id must not change while it is in the list: the index holds it.
  size_t Count() const { return FItems.size(); }
  TServiceProvider& operator[](size_t index) { return *FItems.at(index); }
  const TServiceProvider& operator[](size_t index) const { return *FItems.at(index); }
  TServiceProvider& Add(std::unique_ptr<TServiceProvider> provider);
  void Delete(size_t index);
  // Removes every provider `keep` refuses, in one pass, keeping the order of the rest.
  void KeepOnly(const std::function<bool(const TServiceProvider&)>& keep);
  void Clear();

 private:
  enum class FreeRead { no, yes };
  void ReadProviders(const pugi::xml_document& document, const TCatalogLimits& limits, FreeRead freeRead);
  void Push(std::unique_ptr<TServiceProvider> provider);
  void Reindex();

  // Providers live on the heap so that references held elsewhere survive removals, and so that
  // the index's views of their ids stay put.
  std::vector<std::unique_ptr<TServiceProvider>> FItems;
  // The first provider of each id.
  std::unordered_map<std::string_view, TServiceProvider*> FIndex;
};

}  // namespace halcyra
