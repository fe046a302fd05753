// The two modules a Windows machine installs: a complete version resource, as Explorer's and the
// installer's version checks read it, and no debug information inside (it ships beside them).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Holds only pointers to string literals, which last for the whole run, so gtest can keep copies
// of a row after AllFields has returned.
struct VersionField {
  const wchar_t* module;
  const wchar_t* name;
  const wchar_t* expected;
};

// gtest finds this by argument-dependent lookup and prints the field name for a failing row
// instead of raw bytes. Copying wide characters one by one into chars suits ASCII names only.
void PrintTo(const VersionField& field, std::ostream* out) {
  *out << std::string(field.name, field.name + wcslen(field.name));
}

std::wstring ModulePath(const wchar_t* file) { return std::wstring(SHIPPED_FOLDER) + L"\\" + file; }

// The value in the module's first string block, as the platform reads it.
std::wstring VersionText(const std::wstring& path, const std::wstring& name) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  // Each failure returns its own bracketed text rather than asserting, so the mismatch reported by
  // FieldIsFilledIn shows which step gave up.
  if (size == 0) return L"<no version resource>";
  std::vector<char> block(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return L"<unreadable>";
  struct Translation {
    WORD language, codePage;
  }* translations = nullptr;
  UINT length = 0;
  // VerQueryValueW returns pointers into `block`, so the buffer must outlive both `translations`
  // and `value`. The length here is in bytes, and the check rejects an empty list before its first
  // entry is read.
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length) ||
      length < sizeof(Translation)) {
    return L"<no translation>";
  }
  wchar_t query[96];
  // String blocks are keyed by language and code page, each padded to four hex digits: 0x0419 and
  // 0x04B0 give \StringFileInfo\041904b0\FileVersion.
  swprintf(query, 96, L"\\StringFileInfo\\%04x%04x\\%ls", translations->language, translations->codePage, name.c_str());
  wchar_t* value = nullptr;
  if (!VerQueryValueW(block.data(), query, reinterpret_cast<void**>(&value), &length) || value == nullptr) {
    return L"<absent>";
  }
  // The conversion to std::wstring copies the text before `block` is freed.
  return value;
}

class ShippedVersion : public testing::TestWithParam<VersionField> {};

TEST_P(ShippedVersion, FieldIsFilledIn) {
  EXPECT_EQ(VersionText(ModulePath(GetParam().module), GetParam().name), GetParam().expected);
}

constexpr const wchar_t* kDriver = L"st_halcyrav41.dll";
constexpr const wchar_t* kLibrary = L"libvesk.dll";

std::string Narrow(const wchar_t* text) { return std::string(text, text + wcslen(text)); }

// Every field of both modules: the same values but for the description and the file name.
std::vector<VersionField> AllFields() {
  std::vector<VersionField> fields;
  // std::pair decays the literals to pointers, giving every element the same type, which the
  // braced list needs. Two modules by seven fields make 14 rows.
  for (const auto& [module, description] : {std::pair{kDriver, L"Драйвер сервисного терминала Halcyra"},
                                            std::pair{kLibrary, L"Библиотека подписи запросов Halcyra"}}) {
    for (const auto& [name, expected] :
         {std::pair{L"FileVersion", L"4.1.0.0"}, std::pair{L"ProductVersion", L"4.1.0"},
          std::pair{L"CompanyName", L"Halcyra driver developers"}, std::pair{L"FileDescription", description},
          std::pair{L"ProductName", L"Halcyra"}, std::pair{L"OriginalFilename", module},
          std::pair{L"LegalCopyright", L"(C) Halcyra driver developers"}}) {
      fields.push_back({module, name, expected});
    }
  }
  return fields;
}

INSTANTIATE_TEST_SUITE_P(BothModules, ShippedVersion, testing::ValuesIn(AllFields()),
                         [](const testing::TestParamInfo<VersionField>& row) {
                           // Test names may hold only letters, digits and underscores, so the
                           // extension goes: st_halcyrav41.dll with FileVersion becomes
                           // st_halcyrav41_FileVersion.
                           std::string module = Narrow(row.param.module);
                           module = module.substr(0, module.find('.'));
                           return module + "_" + Narrow(row.param.name);
                         });

// Section names of a PE file, the long ones (the debug sections' among them) read from its string table.
std::vector<std::string> SectionNames(const std::wstring& path) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> names;
  // A file that cannot be opened reads as empty and also ends here, with no names.
  if (image.size() < sizeof(IMAGE_DOS_HEADER)) return names;
  LONG headerAt = 0;
  std::memcpy(&headerAt, image.data() + offsetof(IMAGE_DOS_HEADER, e_lfanew), sizeof headerAt);
  IMAGE_FILE_HEADER header{};
  // The file header follows the four-byte PE signature.
  const size_t fileHeaderAt = static_cast<size_t>(headerAt) + sizeof(DWORD);
  if (headerAt <= 0 || fileHeaderAt + sizeof header > image.size()) return names;
  std::memcpy(&header, image.data() + fileHeaderAt, sizeof header);
  // The optional header differs in size between 32-bit and 64-bit images, so its recorded size
  // locates the section table.
  size_t at = fileHeaderAt + sizeof header + header.SizeOfOptionalHeader;
  for (WORD i = 0; i < header.NumberOfSections && at + sizeof(IMAGE_SECTION_HEADER) <= image.size(); ++i) {
    IMAGE_SECTION_HEADER section{};
    std::memcpy(&section, image.data() + at, sizeof section);
    // A name filling all eight bytes has no terminator, hence the bounded length.
    std::string name(reinterpret_cast<const char*>(section.Name),
                     strnlen(reinterpret_cast<const char*>(section.Name), IMAGE_SIZEOF_SHORT_NAME));
    if (name.starts_with("/")) {
      // A long name: its offset in the string table behind the symbols.
      const size_t strings = header.PointerToSymbolTable + size_t(header.NumberOfSymbols) * IMAGE_SIZEOF_SYMBOL;
      // Offsets count from the table's start, including its four-byte size field, so "/4" names
      // the first string.
      const size_t offset = strings + std::stoul(name.substr(1));
      name = offset < image.size() ? std::string(image.c_str() + offset) : std::string("<outside the file>");
    }
    names.push_back(std::move(name));
    at += sizeof section;
  }
  return names;
}

TEST(ShippedModules, CarryNoDebugInformation) {
  for (const wchar_t* module : {kDriver, kLibrary}) {
    const std::vector<std::string> names = SectionNames(ModulePath(module));
    // Without this, an unreadable module would pass, as the loop below would have nothing to
    // check.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
      EXPECT_FALSE(name.starts_with(".debug")) << name;
    }
  }
}

}  // namespace
