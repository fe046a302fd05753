#include "driver/catalog/xml_file.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "driver/catalog/catalog_errors.h"
#include "platform/text/ansi_text.h"
#include "platform/text/ascii_case.h"
#include "driver/support/replace_file.h"
#include "driver/support/trusted_files.h"

namespace halcyra {
namespace {

// Whitespace-only values are kept so that a saved catalog reads back unchanged.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata_single;
// An element's leading text held in the element itself: one node less for each value of the
// file, which text() reads the same way.
constexpr unsigned kInPlaceParseFlags = kParseFlags | pugi::parse_embed_pcdata;
constexpr unsigned kSaveFlags = pugi::format_default | pugi::format_write_bom | pugi::format_no_declaration;
constexpr const char* kIndent = "\t";

// The encoding named by a leading XML declaration, lower-cased; empty when none is named.
std::string DeclaredEncoding(std::string_view bytes) {
  if (!bytes.starts_with("<?xml")) return {};
  std::string declaration = AsciiLowerText(bytes.substr(0, bytes.find("?>")));
  size_t pos = declaration.find("encoding");
  if (pos == std::string::npos) return {};
  pos = declaration.find_first_of("\"'", pos);
  if (pos == std::string::npos) return {};
  size_t end = declaration.find(declaration[pos], pos + 1);
  if (end == std::string::npos) return {};
  return declaration.substr(pos + 1, end - pos - 1);
}

void CheckNodeBound(std::string_view bytes, size_t maxNodes) {
  if (XmlNodeBound(bytes) > maxNodes) throw CatalogLimitError(maxNodes, "узлов XML");
}

// pugixml knows no Cyrillic code page; such documents are turned into UTF-8 first.
bool IsCp1251(std::string_view encoding) { return encoding == "windows-1251" || encoding == "cp1251"; }

// pugixml writes a carriage return in element text as it is, and every reader turns it into a
// line feed; as a character reference it survives. The writer's only raw CRs come from element
// text (attributes are escaped by pugixml, line breaks of the layout are LF), and a CR byte is
// never part of a multi-byte UTF-8 character.
struct CrEscapingWriter : pugi::xml_writer {
  void write(const void* data, size_t size) override {
    std::string_view bytes(static_cast<const char*>(data), size);
    for (size_t cr; (cr = bytes.find('\r')) != std::string_view::npos; bytes.remove_prefix(cr + 1)) {
      text.append(bytes.substr(0, cr));
      text.append("&#13;");
    }
    text.append(bytes);
  }
  std::string text;
};

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  try {
    return ReadTrustedFile(path, kMaxXmlFileSize);
  } catch (const std::system_error& error) {
    throw MakeFileOpenError(path, error.code().value());
  } catch (const std::length_error& error) {
    throw SystemError(error.what());
  }
}

bool ParseXml(std::string_view bytes, pugi::xml_document& document, size_t maxNodes) {
  CheckNodeBound(bytes, maxNodes);
  pugi::xml_parse_result result;
  if (IsCp1251(DeclaredEncoding(bytes))) {
    std::string utf8 = FromAnsiBytes(bytes);
    result = document.load_buffer(utf8.data(), utf8.size(), kParseFlags, pugi::encoding_utf8);
  } else {
    result = document.load_buffer(bytes.data(), bytes.size(), kParseFlags, pugi::encoding_auto);
  }
  return result && document.document_element();
}

bool ParseXmlInPlace(std::string& bytes, pugi::xml_document& document, size_t maxNodes) {
  CheckNodeBound(bytes, maxNodes);
  pugi::xml_encoding encoding = pugi::encoding_auto;
  if (IsCp1251(DeclaredEncoding(bytes))) {
    bytes = FromAnsiBytes(bytes);
    encoding = pugi::encoding_utf8;
  }
  pugi::xml_parse_result result =
      document.load_buffer_inplace(bytes.data(), bytes.size(), kInPlaceParseFlags, encoding);
  return result && document.document_element();
}

std::string XmlToString(const pugi::xml_document& document) {
  CrEscapingWriter writer;
  document.save(writer, kIndent, kSaveFlags, pugi::encoding_utf8);
  return std::move(writer.text);
}

void WriteXmlFile(const pugi::xml_document& document, const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) throw MakeSystemError(ec.value());
  // Written beside the name and then renamed over it: the data folder is open to every user,
  // and a link planted at the name after the removal must not take the catalog elsewhere.
  if (ReplaceFileResult result = ReplaceFileContents(path, XmlToString(document), true); !result) {
    throw MakeSystemError(result.error);
  }
}

}  // namespace halcyra
