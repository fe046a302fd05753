#include "driver/support/version_record.h"

#include <windows.h>

#include <cwchar>
#include <vector>

#include "driver/support/wide_text.h"

namespace halcyra {
namespace {

// The platform offers no listing of a block's values: these are the names a version resource
// carries by convention, and the ones our build writes.
constexpr const char* kValueNames[] = {
    "FileVersion",      "ProductVersion", "ProductName",     "CompanyName", "FileDescription", "InternalName",
    "OriginalFilename", "LegalCopyright", "LegalTrademarks", "Comments",    "PrivateBuild",    "SpecialBuild",
};

// Far above any real resource.
constexpr DWORD kMaxResourceSize = 1u << 20;

// Returns a pointer into block, or null when the path is absent. The unit of length depends on the
// path: bytes for the fixed part and the translation table, characters for string values.
template <typename T>
const T* Query(const std::vector<uint8_t>& block, const std::wstring& path, UINT& length) {
  void* value = nullptr;
  length = 0;
  if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || value == nullptr) return nullptr;
  return static_cast<const T*>(value);
}

}  // namespace

std::optional<VersionRecord> ReadVersionRecord(const std::string& file) {
  std::wstring path;
  try {
    path = WideFromUtf8(file);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0 || size > kMaxResourceSize) return std::nullopt;
  std::vector<uint8_t> block(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return std::nullopt;

  UINT length = 0;
  const auto* fixed = Query<VS_FIXEDFILEINFO>(block, L"\\", length);
  if (fixed == nullptr || length < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != 0xFEEF04BD) return std::nullopt;
  VersionRecord record;
  record.fileVersion = {HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                        LOWORD(fixed->dwFileVersionLS)};

  if (const auto* pairs = Query<WORD>(block, L"\\VarFileInfo\\Translation", length)) {
    for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2) record.translations.push_back({pairs[i], pairs[i + 1]});
  }
  for (const auto& translation : record.translations) {
    const std::string blockKey = "StringFileInfo\\" + StringBlockName(translation) + "\\";
    for (const char* name : kValueNames) {
      const std::string key = blockKey + name;
      const auto* text = Query<wchar_t>(block, WideFromUtf8("\\" + key), length);
      if (text == nullptr) continue;
      // The length counts characters, the closing NUL included or not, depending on the writer.
      record.values.emplace(key, Utf8FromWide(std::wstring_view(text, wcsnlen(text, length))));
    }
  }
  return record;
}

}  // namespace halcyra
