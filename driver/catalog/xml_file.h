#pragma once
// Catalog XML documents to and from bytes and files. Written documents are UTF-8 with a
// byte-order mark and no XML declaration; read documents may also be declared windows-1251.
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace halcyra {

// The whole file; raises SystemError "Cannot open file ..." when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// False when the bytes are not a well-formed document with a root element.
bool ParseXml(std::string_view bytes, pugi::xml_document& document);

// The same without a copy: the document points into `bytes`, which must outlive it.
bool ParseXmlInPlace(std::string& bytes, pugi::xml_document& document);

std::string XmlToString(const pugi::xml_document& document);

// Deletes an existing file first; raises SystemError when deleting or writing fails.
void WriteXmlFile(const pugi::xml_document& document, const std::string& path);

}  // namespace halcyra
