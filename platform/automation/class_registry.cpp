/*
 * Keeps class registrations in text files, one for the machine and one for the user, or in a
 * single file named by an environment variable. A RegistryFile is the parsed form in memory: a
 * flat list of keys with their values. Lookups load the files afresh and take the first that
 * answers, the user's before the machine's. Changes go through EditRegistryFile, which locks,
 * loads, applies the caller's change and replaces the file. No parsed state is kept between calls,
 * so another process's change is seen at the next lookup.
 */
#include "platform/automation/class_registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/files/capped_read.h"
#include "platform/files/file_write.h"

namespace automation {
namespace {

namespace fs = std::filesystem;

// A registry file is a handful of lines; anything far larger is not one.
constexpr size_t kMaxFileSize = 4u << 20;
// Every account reads the classes; only the registry's owner changes them.
constexpr unsigned kRegistryFileMode = 0644;

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

// True when `key` is `parent` or lies below it.
bool IsAtOrBelow(std::string_view key, std::string_view parent) {
  if (key.size() < parent.size() || !SameText(key.substr(0, parent.size()), parent)) return false;
  // The backslash test keeps siblings apart: "Foo.Bar2" starts with "Foo.Bar" but is not below it,
  // while "Foo.Bar\CLSID" is.
  return key.size() == parent.size() || key[parent.size()] == '\\';
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

std::string UserRegistryFile() {
  std::string base;
  // A relative path is passed over like an unset variable, so the result does not depend on the
  // working directory.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    base = std::string(home) + "/.config";
  } else {
    throw std::runtime_error("no per-user configuration folder: neither XDG_CONFIG_HOME nor HOME is set");
  }
  return base + "/automation/classes.reg";
}

const char* OverrideFile() {
  const char* path = std::getenv(kClassRegistryVariable);
  return (path && path[0] != '\0') ? path : nullptr;
}

// The files lookups read, in precedence order.
std::vector<std::string> LookupFiles() {
  // An override replaces both files instead of being put in front of them.
  if (const char* path = OverrideFile()) return {path};
  std::vector<std::string> files;
  try {
    files.push_back(UserRegistryFile());
  } catch (const std::runtime_error&) {
    // Without a home the machine file alone answers.
  }
  files.push_back(kMachineClassRegistry);
  return files;
}

std::string ClsidKey(const Guid& clsid) { return "CLSID\\" + clsid.ToString(); }

std::system_error SystemError(const std::string& what) {
  return std::system_error(errno, std::generic_category(), what);
}

std::system_error FileError(const halcyra::files::Status& status, const std::string& what) {
  return std::system_error(status.error != 0 ? status.error : EINVAL, std::generic_category(), what);
}

// The module path is what makes a class: without that value there is no entry, while the other
// values read as empty text when missing.
std::optional<ClassEntry> ReadClass(const RegistryFile& file, const Guid& clsid) {
  const std::string key = ClsidKey(clsid);
  const auto module = file.GetValue(key + "\\InprocServer32");
  if (!module) return std::nullopt;
  ClassEntry entry;
  entry.clsid = clsid;
  entry.modulePath = *module;
  entry.threadingModel = file.GetValue(key + "\\InprocServer32", "ThreadingModel").value_or("");
  entry.description = file.GetValue(key).value_or("");
  entry.progId = file.GetValue(key + "\\ProgID").value_or("");
  return entry;
}

}  // namespace

// ---- files and scopes ----

std::string ClassRegistryFile(RegistryScope scope) {
  if (const char* path = OverrideFile()) return path;
  return scope == RegistryScope::Machine ? std::string(kMachineClassRegistry) : UserRegistryFile();
}

RegistryScope DefaultRegistryScope() {
  if (OverrideFile()) return RegistryScope::Machine;
  const fs::path file(kMachineClassRegistry);
  // The nearest existing folder on the way to the file decides whether it can be written.
  for (fs::path folder = file.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    std::error_code error;
    if (fs::exists(folder, error)) {
      // Putting a new file into a folder takes write and search permission on the folder, so that
      // is what gets tested, not the registry file.
      return ::access(folder.c_str(), W_OK | X_OK) == 0 ? RegistryScope::Machine : RegistryScope::User;
    }
    // The root is its own parent, so the loop would not end without this.
    if (folder == folder.root_path()) break;
  }
  return RegistryScope::User;
}

// ---- one file in memory ----

RegistryFile RegistryFile::Parse(std::string_view text) {
  RegistryFile file;
  Key* current = nullptr;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      // Cleared before the header is checked, so values under a malformed header are dropped
      // instead of landing in the key before it.
      current = nullptr;
      if (line.back() != ']' || line.size() < 3) continue;
      const std::string_view path = line.substr(1, line.size() - 2);
      if (path.find(']') != std::string_view::npos) continue;
      current = file.Find(path);
      if (!current) current = &file.keys_.emplace_back(Key{std::string(path), {}});
      continue;
    }
    // The first equals sign splits the line, and blanks around both parts go: "Name = a=b" gives
    // the name "Name" and the data "a=b".
    const size_t equals = line.find('=');
    if (!current || equals == 0 || equals == std::string_view::npos) continue;
    const std::string_view name = Trim(line.substr(0, equals));
    const std::string_view data = Trim(line.substr(equals + 1));
    if (name.empty()) continue;
    const auto existing = std::ranges::find_if(current->values, [&](const Value& v) { return SameText(v.name, name); });
    if (existing != current->values.end())
      existing->data = std::string(data);
    else
      current->values.push_back({std::string(name), std::string(data)});
  }
  return file;
}

// Only keys and values are written, so comments and skipped lines of a hand-edited file disappear
// at the next edit. A key without values keeps its header.
std::string RegistryFile::Text() const {
  std::string text = "; automation class registry\n";
  for (const Key& key : keys_) {
    text += "\n[" + key.path + "]\n";
    for (const Value& value : key.values) text += value.name + "=" + value.data + "\n";
  }
  return text;
}

RegistryFile::Key* RegistryFile::Find(std::string_view key) {
  const auto it = std::ranges::find_if(keys_, [&](const Key& k) { return SameText(k.path, key); });
  return it == keys_.end() ? nullptr : &*it;
}

const RegistryFile::Key* RegistryFile::Find(std::string_view key) const {
  const auto it = std::ranges::find_if(keys_, [&](const Key& k) { return SameText(k.path, key); });
  return it == keys_.end() ? nullptr : &*it;
}

bool RegistryFile::HasKey(std::string_view key) const { return Find(key) != nullptr; }

std::optional<std::string> RegistryFile::GetValue(std::string_view key, std::string_view name) const {
  const Key* k = Find(key);
  if (!k) return std::nullopt;
  const auto it = std::ranges::find_if(k->values, [&](const Value& v) { return SameText(v.name, name); });
  if (it == k->values.end()) return std::nullopt;
  return it->data;
}

void RegistryFile::SetValue(std::string_view key, std::string_view name, std::string_view data) {
  // Key, name and data are checked before anything changes. The refused characters would end a
  // line or header early, or split it elsewhere, when Parse reads the text back, and blanks at the
  // ends would be trimmed off.
  if (key.empty() || HasLineBreak(key) || key.find(']') != std::string_view::npos || Trim(key) != key) {
    throw std::invalid_argument("a registry key cannot be named '" + std::string(key) + "'");
  }
  if (name.empty() || HasLineBreak(name) || name.find('=') != std::string_view::npos || Trim(name) != name) {
    throw std::invalid_argument("a registry value cannot be named '" + std::string(name) + "'");
  }
  if (HasLineBreak(data) || Trim(data).size() != data.size()) {
    throw std::invalid_argument("a registry value cannot hold line breaks or blanks at its ends");
  }
  Key* k = Find(key);
  if (!k) k = &keys_.emplace_back(Key{std::string(key), {}});
  const auto it = std::ranges::find_if(k->values, [&](const Value& v) { return SameText(v.name, name); });
  if (it != k->values.end())
    it->data = std::string(data);
  else
    k->values.push_back({std::string(name), std::string(data)});
}

// Keys are a flat list, not a tree, so everything below is found by its path. False means nothing
// matched.
bool RegistryFile::DeleteKey(std::string_view key) {
  return std::erase_if(keys_, [&](const Key& k) { return IsAtOrBelow(k.path, key); }) > 0;
}

// ---- reading and writing files ----

RegistryFile LoadRegistryFile(const std::string& path) {
  namespace files = halcyra::files;
  std::string text;
  // Only a regular file: a FIFO or device planted there neither blocks nor floods a host.
  const files::Status status = files::ReadFileCapped(path, kMaxFileSize, text);
  if (status.problem == files::Problem::TooLarge)
    throw std::runtime_error("the class registry " + path + " is too large");
  // A file or folder that does not exist yet is an empty registry, which lets the first
  // registration start from nothing.
  if (status.problem == files::Problem::System && (status.error == ENOENT || status.error == ENOTDIR)) return {};
  if (!status) throw FileError(status, "cannot read the class registry " + path);
  return RegistryFile::Parse(text);
}

void EditRegistryFile(const std::string& path, const std::function<void(RegistryFile&)>& change) {
  namespace files = halcyra::files;
  const fs::path file(path);
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
  const files::FolderAndName parts = files::SplitPath(path);
  files::Folder folder;
  if (files::Status status = files::Folder::Open(parts.folder, folder); !status) {
    throw FileError(status, "cannot open the folder of " + path);
  }
  // Writers take turns on a lock file beside the registry; readers see either the old or the
  // new file because the new one is renamed into place.
  const std::string lockName = parts.name + ".lock";
  files::File lock;
  if (files::Status status = files::File::OpenForAppend(folder, lockName, kRegistryFileMode, lock); !status) {
    throw FileError(status, "cannot open " + path + ".lock");
  }
  // A signal can interrupt the wait; EINTR means try again, and any other error gives up before
  // the registry is read or written.
  while (::flock(static_cast<int>(lock.handle()), LOCK_EX) != 0) {
    if (errno != EINTR) throw SystemError("cannot lock " + path + ".lock");
  }

  // Read only once the lock is held: two writers that had both loaded the old file would each
  // write their own change, and the later would undo the earlier.
  RegistryFile registry = LoadRegistryFile(path);
  change(registry);

  const files::ReplaceResult written =
      files::ReplaceContents(folder, parts.name, registry.Text(), kRegistryFileMode, true);
  if (!written) throw FileError(written.status, "cannot replace " + path);
}

// ---- classes ----

void RegisterClass(const ClassEntry& entry, RegistryScope scope) {
  // Both directions are stored: the class names its ProgID, and the ProgID key points back to the
  // class. All the values go into one edit, so if SetValue refuses one, for instance because
  // progId is empty and cannot name a key, none is written.
  EditRegistryFile(ClassRegistryFile(scope), [&](RegistryFile& file) {
    const std::string key = ClsidKey(entry.clsid);
    file.SetValue(key, "@", entry.description);
    file.SetValue(key + "\\InprocServer32", "@", entry.modulePath);
    file.SetValue(key + "\\InprocServer32", "ThreadingModel", entry.threadingModel);
    file.SetValue(key + "\\ProgID", "@", entry.progId);
    file.SetValue(entry.progId, "@", entry.description);
    file.SetValue(entry.progId + "\\CLSID", "@", entry.clsid.ToString());
  });
}

void UnregisterClass(const Guid& clsid, const std::string& progId, RegistryScope scope) {
  const std::string path = ClassRegistryFile(scope);
  const RegistryFile current = LoadRegistryFile(path);
  // Checked without the lock first, so removing what is not there creates no folder or lock file
  // and needs no write permission.
  if (!current.HasKey(ClsidKey(clsid)) && (progId.empty() || !current.HasKey(progId))) return;
  EditRegistryFile(path, [&](RegistryFile& file) {
    file.DeleteKey(ClsidKey(clsid));
    // Another class may have taken the name over since; its entry stays.
    const auto named = file.GetValue(progId + "\\CLSID");
    const auto namedClass = named ? Guid::Parse(*named) : std::nullopt;
    // A name whose class identifier is missing or does not parse is removed too; one that points
    // to a different class stays.
    if (!progId.empty() && (!namedClass || *namedClass == clsid)) file.DeleteKey(progId);
  });
}

std::optional<Guid> ClassIdFromProgID(std::string_view progId) {
  if (progId.empty()) return std::nullopt;
  for (const std::string& path : LookupFiles()) {
    const auto text = LoadRegistryFile(path).GetValue(std::string(progId) + "\\CLSID");
    if (!text) continue;
    // Text that does not parse does not end the search; the next file may still hold a usable
    // identifier.
    if (const auto clsid = Guid::Parse(*text)) return clsid;
  }
  return std::nullopt;
}

std::optional<ClassEntry> FindClass(const Guid& clsid) {
  for (const std::string& path : LookupFiles()) {
    // The first file with a module path for the class wins, so a user's registration hides the
    // machine's. An entry without one falls through to the next file.
    if (auto entry = ReadClass(LoadRegistryFile(path), clsid)) return entry;
  }
  return std::nullopt;
}

std::vector<ClassEntry> ListClasses() {
  std::vector<ClassEntry> classes;
  for (const std::string& path : LookupFiles()) {
    const RegistryFile file = LoadRegistryFile(path);
    for (const RegistryFile::Key& key : file.Keys()) {
      const std::string_view keyPath = key.path;
      // The prefix "CLSID\" is 6 characters long. A further backslash after it marks a subkey,
      // such as the one holding the ProgID, which is not a class of its own.
      if (!SameText(keyPath.substr(0, 6), "CLSID\\") || keyPath.find('\\', 6) != std::string_view::npos) continue;
      const auto clsid = Guid::Parse(keyPath.substr(6));
      // A class already taken from an earlier file is not added again, which gives the same
      // precedence as FindClass. One skipped there for want of a module path can still come from a
      // later file.
      if (!clsid || std::ranges::any_of(classes, [&](const ClassEntry& c) { return c.clsid == *clsid; })) continue;
      if (auto entry = ReadClass(file, *clsid)) classes.push_back(std::move(*entry));
    }
  }
  return classes;
}

}  // namespace automation
