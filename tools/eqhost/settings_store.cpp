#include "tools/eqhost/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "tools/eqhost/json_variant.h"

namespace eqhost {

using automation::SafeArray;
using automation::Variant;

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxIdLength = 200;
constexpr size_t kMaxFileSize = 1u << 20;

bool IsPlain(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

// Gives nullptr for any other shape: no array, an empty wrapper, a wrapper with several
// dimensions, or a first element that is not two-dimensional. The result points at data reached
// through outData, which must outlive its use.
const SafeArray* SettingsTable(const Variant& outData) {
  if (!outData.IsArray()) return nullptr;
  const SafeArray& wrapper = outData.AsArray();
  const int32_t first[] = {wrapper.LowerBound(1)};
  if (wrapper.DimCount() != 1 || !wrapper.Contains(first)) return nullptr;
  const Variant& table = wrapper.At(first);
  if (!table.IsArray() || table.AsArray().DimCount() != 2) return nullptr;
  return &table.AsArray();
}

}  // namespace

std::string SettingsStore::FileOf(const std::string& deviceID) const {
  if (deviceID.empty() || deviceID.size() > kMaxIdLength) {
    throw std::runtime_error("a device identifier must have 1 to 200 characters");
  }
  std::string name;
  for (size_t i = 0; i < deviceID.size(); ++i) {
    const char c = deviceID[i];
    // "%" itself is not plain and gets escaped, so two different identifiers cannot end up with
    // the same name. For example ".a/b" becomes "%2Ea%2Fb", while "a.b" stays as it is.
    if (IsPlain(c) && !(c == '.' && i == 0)) {
      name += c;
    } else {
      // Room for "%", two digits and the terminating zero. The cast keeps a negative char from
      // being widened to more than two hexadecimal digits.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      name += escaped;
    }
  }
  return folder_ + "/" + name + ".json";
}

std::optional<SettingValues> SettingsStore::Load(const std::string& deviceID) const {
  const std::string path = FileOf(deviceID);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A missing file is the normal case of a device with nothing stored. A file that exists but
    // does not open is an error, so it is not taken for an empty one.
    if (!fs::exists(path)) return std::nullopt;
    throw std::runtime_error("cannot read " + path);
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.size() > kMaxFileSize) throw std::runtime_error(path + " is too large for a settings file");
  const Json file = Json::parse(text, nullptr, false);
  if (file.is_discarded() || !file.is_object() || !file.contains("Settings") || !file["Settings"].is_object()) {
    throw std::runtime_error(path + " is not a settings file");
  }
  SettingValues values;
  try {
    for (const auto& [id, value] : file["Settings"].items()) values.emplace_back(id, JsonToVariant(value));
  } catch (const JsonMappingError& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
  return values;
}

void SettingsStore::Save(const std::string& deviceID, const SettingValues& values) const {
  const std::string path = FileOf(deviceID);
  std::error_code error;
  fs::create_directories(folder_, error);
  if (error) throw std::runtime_error("cannot create " + folder_ + ": " + error.message());
  ::chmod(folder_.c_str(), 0700);

  Json settings = Json::object();
  // When an identifier occurs twice, the later value replaces the earlier one.
  for (const auto& [id, value] : values) settings[id] = VariantToJson(value);
  Json file = Json::object();
  file["DeviceID"] = deviceID;
  file["Settings"] = std::move(settings);
  // The replace handler puts a substitute character in place of invalid UTF-8, which would
  // otherwise make dump throw.
  const std::string text = file.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";

  // The temporary file lies beside the target because rename replaces a file in one step only
  // within one file system. mkostemp writes the chosen name into this string, which rename and
  // unlink then use.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // created 0600
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot write beside " + path);
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    // A write may take only part of the text, so the loop goes on from written. An interrupted
    // write is repeated; another error leaves written short, which makes ok false below.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    written += static_cast<size_t>(n);
  }
  // The data is flushed before the rename, so the final name is not given to contents that are
  // still unwritten. On failure the previous file stays untouched.
  const bool ok = written == text.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    throw std::runtime_error("cannot write " + path);
  }
}

SettingValues SettingsFromOutData(const Variant& outData) {
  SettingValues values;
  const SafeArray* table = SettingsTable(outData);
  if (!table) return values;
  const int32_t id = table->LowerBound(1);
  // The counter is 64 bits wide because a 32-bit one would overflow when stepping past an upper
  // bound of 2147483647.
  for (int64_t i = table->LowerBound(2); i <= table->UpperBound(2); ++i) {
    const int32_t column = static_cast<int32_t>(i);
    values.emplace_back(table->At({id, column}).ToText(), table->At({id + 1, column}).Value());
  }
  return values;
}

Variant SetSettingsInData(const Variant& getSettingsOutData, const SettingValues& stored) {
  const SafeArray* driverTable = SettingsTable(getSettingsOutData);
  // Without a table there are no columns to lay values over, so stored is ignored and the result
  // is an array holding one empty Variant.
  if (!driverTable) return Variant::Array({Variant()});
  SafeArray table = *driverTable;
  const int32_t id = table.LowerBound(1);
  for (int64_t i = table.LowerBound(2); i <= table.UpperBound(2); ++i) {
    const int32_t column = static_cast<int32_t>(i);
    const std::string name = table.At({id, column}).ToText();
    for (const auto& [storedId, value] : stored) {
      // With driver columns A=1 and B=2 and stored values B=5 and C=7, the result is A=1 and B=5,
      // since C matches no column. The comparison is case-sensitive, and the last of several
      // stored values for one identifier wins.
      if (storedId == name) table.At({id + 1, column}) = value;
    }
  }
  return Variant::Array({Variant(std::move(table))});
}

}  // namespace eqhost
