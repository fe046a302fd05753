#include "driver/catalog/xml_file.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "driver/catalog/catalog_errors.h"
#include "driver/support/ansi_text.h"

namespace halcyra {
namespace {

// Whitespace-only values are kept so that a saved catalog reads back unchanged.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata_single;
constexpr unsigned kSaveFlags = pugi::format_default | pugi::format_write_bom | pugi::format_no_declaration;
constexpr const char* kIndent = "\t";

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The encoding named by a leading XML declaration, lower-cased; empty when none is named.
std::string DeclaredEncoding(std::string_view bytes) {
  if (!bytes.starts_with("<?xml")) return {};
  std::string declaration = AsciiLower(bytes.substr(0, bytes.find("?>")));
  size_t pos = declaration.find("encoding");
  if (pos == std::string::npos) return {};
  pos = declaration.find_first_of("\"'", pos);
  if (pos == std::string::npos) return {};
  size_t end = declaration.find(declaration[pos], pos + 1);
  if (end == std::string::npos) return {};
  return declaration.substr(pos + 1, end - pos - 1);
}

// pugixml knows no Cyrillic code page; such documents are turned into UTF-8 first.
bool IsCp1251(std::string_view encoding) { return encoding == "windows-1251" || encoding == "cp1251"; }

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw MakeFileOpenError(path, errno);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw MakeSystemError(errno);
  return std::move(bytes).str();
}

bool ParseXml(std::string_view bytes, pugi::xml_document& document) {
  pugi::xml_parse_result result;
  if (IsCp1251(DeclaredEncoding(bytes))) {
    std::string utf8 = FromAnsiBytes(bytes);
    result = document.load_buffer(utf8.data(), utf8.size(), kParseFlags, pugi::encoding_utf8);
  } else {
    result = document.load_buffer(bytes.data(), bytes.size(), kParseFlags, pugi::encoding_auto);
  }
  return result && document.document_element();
}

std::string XmlToString(const pugi::xml_document& document) {
  std::ostringstream out;
  document.save(out, kIndent, kSaveFlags, pugi::encoding_utf8);
  return std::move(out).str();
}

void WriteXmlFile(const pugi::xml_document& document, const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) throw MakeSystemError(ec.value());
  errno = 0;
  if (!document.save_file(path.c_str(), kIndent, kSaveFlags, pugi::encoding_utf8)) throw MakeSystemError(errno);
}

}  // namespace halcyra
