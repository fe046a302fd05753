#pragma once
// Catalog XML documents to and from bytes and files. Written documents are UTF-8 with a
// byte-order mark and no XML declaration; read documents may also be declared windows-1251.
#include <cstddef>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "driver/catalog/catalog_file_size.h"
#include "driver/catalog/xml_node_bound.h"

namespace halcyra {

// The whole file, read as the driver reads the files that decide a payment: a regular file (no
// link followed, no blocking open) the trust rule accepts, at most kMaxXmlFileSize bytes.
// Raises UntrustedFileError (its text names the file and why) for a file the rule refuses,
// SystemError "Cannot open file ..." when it cannot be read, SystemError when it is too large.
std::string ReadWholeFile(const std::string& path);

// The most nodes (elements, attributes and other markup) a document may hold before it is
// parsed: the document model costs a fixed size per node (64 bytes an element, 40 an attribute),
// so a file of many tiny nodes would otherwise cost many times its own size. The provider list has
// fifty to a hundred and twenty nodes per provider (a few fields, three requests, the receipt):
// room for over 100 000 plain providers or some 45 000 richly described ones, and at most some
// 400 MB of document model. The category tree has two or three (a tag and its attributes) per entry.
inline constexpr size_t kMaxCatalogNodes = 6'000'000;
inline constexpr size_t kMaxCategoryNodes = 200'000;

// False when the bytes are not a well-formed document with a root element. A document whose
// node bound exceeds `maxNodes` is not parsed: CatalogLimitError.
bool ParseXml(std::string_view bytes, pugi::xml_document& document, size_t maxNodes = kMaxCatalogNodes);

// The same without a copy: the document points into `bytes`, which must outlive it. An element's
// leading text is held as the element's value, not as a node of its own: read texts with text().
bool ParseXmlInPlace(std::string& bytes, pugi::xml_document& document, size_t maxNodes = kMaxCatalogNodes);

std::string XmlToString(const pugi::xml_document& document);

// Deletes an existing file first; raises SystemError when deleting or writing fails.
void WriteXmlFile(const pugi::xml_document& document, const std::string& path);

}  // namespace halcyra
