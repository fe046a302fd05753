#pragma once
// The version record a module carries: four file-version numbers, a translation table and
// named text values kept per language block, as the build embeds them (halcyra_embed_version_
// record in cmake/VersionRecord.cmake) into the ELF section ".halcyra_version"; on Windows the
// same values form the module's VERSIONINFO resource.
//
// Byte layout, all numbers little-endian 16-bit:
//   "HVR1"                                   magic
//   major minor release build                file version
//   translationCount valueCount
//   translationCount × (language codePage)
//   valueCount × (keyLength valueLength key value)   key like "StringFileInfo\041904E3\FileVersion",
//                                                     value UTF-8 text; neither NUL-terminated
// Bytes after the record are ignored.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halcyra {

inline constexpr std::string_view kVersionRecordSection = ".halcyra_version";

struct VersionTranslation {
  uint16_t language = 0;
  uint16_t codePage = 0;
  friend bool operator==(const VersionTranslation&, const VersionTranslation&) = default;
};

struct VersionRecord {
  std::array<uint16_t, 4> fileVersion{};  // major, minor, release, build
  std::vector<VersionTranslation> translations;
  std::map<std::string, std::string> values;  // full key → text; the first of duplicate keys wins
  friend bool operator==(const VersionRecord&, const VersionRecord&) = default;
};

// The record of a module file; nullopt when the file is missing, is not an ELF module, or
// carries no well-formed record. On Windows it is read from the module's version resource (the
// platform's version functions), where values are found by their customary names only.
std::optional<VersionRecord> ReadVersionRecord(const std::string& file);

// The block of one translation's string values: language and code page as four upper-case
// hexadecimal digits each, e.g. "041904E3".
std::string StringBlockName(const VersionTranslation& translation);

// The value `name` ("FileVersion", "ProductName", ...) from the first translation, in table
// order, whose block holds it; "" when none does.
std::string VersionStringValue(const VersionRecord& record, std::string_view name);

// The "FileVersion" text, looked up as above.
std::string FileVersionString(const VersionRecord& record);

std::vector<uint8_t> EncodeVersionRecord(const VersionRecord& record);
std::optional<VersionRecord> DecodeVersionRecord(std::span<const uint8_t> bytes);

}  // namespace halcyra
