/*
 * Keeps the current point-information document and answers from it under one mutex, so it can be
 * replaced while other threads read. Load parses and checks before it touches the stored text, so
 * a refused document leaves the previous one in force.
 */
#include "tools/gateway-emulator/point_info.h"

#include <pugixml.hpp>

#include <sstream>

namespace halcyra::emulator {

bool PointInfo::Load(const std::string& xml, std::string& reason) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
  if (!parsed) {
    reason = std::string("point information is not XML: ") + parsed.description();
    return false;
  }
  const pugi::xml_node root = document.document_element();
  for (const char* name : {"dealer", "point", "user"}) {
    if (!root.child(name)) {
      reason = std::string("point information has no <") + name + "> element";
      return false;
    }
  }
  std::ostringstream text;
  root.print(text, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  std::string lines = text.str();
  while (!lines.empty() && (lines.back() == '\n' || lines.back() == '\r')) lines.pop_back();
  // Both members change under one lock, which keeps a reader from seeing them half replaced.
  std::lock_guard lock(mutex_);
  xml_ = std::move(lines);
  // A missing access_string gives an empty text, which allows no provider.
  access_string_ = root.child("point").child("access_string").text().get();
  return true;
}

std::string PointInfo::ReplyXml() {
  std::lock_guard lock(mutex_);
  return xml_;
}

std::string PointInfo::AccessString() {
  std::lock_guard lock(mutex_);
  return access_string_;
}

// Positions count from 1: "101" allows 1 and 3 but not 2, and numbers outside the string are
// refused.
bool PointInfo::Allows(int n) {
  std::lock_guard lock(mutex_);
  return n >= 1 && static_cast<size_t>(n) <= access_string_.size() && access_string_[n - 1] == '1';
}

}  // namespace halcyra::emulator
