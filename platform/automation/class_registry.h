#pragma once
// The class registry: which module serves a class identifier, with what threading model, and
// which class identifier a ProgID names. It is a small text file laid out like the registry's
// class branch: keys in brackets ("CLSID\{...}\InprocServer32"), then name=value lines, "@"
// naming a key's default value. Keys and names compare without regard to letter case.
//
// Files: $AUTOMATION_CLASS_REGISTRY alone when set (tests); otherwise a per-user file
// ($XDG_CONFIG_HOME or ~/.config, then automation/classes.reg) read before the per-machine one
// (/var/lib/automation/classes.reg), as per-user classes take precedence on the platform.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/export.h"
#include "platform/automation/guid.h"

namespace automation {

inline constexpr const char* kClassRegistryVariable = "AUTOMATION_CLASS_REGISTRY";
inline constexpr const char* kMachineClassRegistry = "/var/lib/automation/classes.reg";

enum class RegistryScope { Machine, User };

// The registry file of a scope; both scopes name the override file when it is set.
AUTOMATION_API std::string ClassRegistryFile(RegistryScope scope);
// Where a registration goes by default: the machine when its file can be written, else the user.
AUTOMATION_API RegistryScope DefaultRegistryScope();

// One registry file in memory.
class AUTOMATION_API RegistryFile {
 public:
  struct Value {
    std::string name;  // "@" for the default value
    std::string data;
  };
  struct Key {
    std::string path;
    std::vector<Value> values;
  };

  // Parses the text of a file; lines that do not parse are skipped.
  static RegistryFile Parse(std::string_view text);
  std::string Text() const;

  std::optional<std::string> GetValue(std::string_view key, std::string_view name = "@") const;
  // Creates the key when missing. Throws std::invalid_argument for texts the file cannot hold
  // (line breaks anywhere, "]" in a key, "=" in a name, empty key or name).
  void SetValue(std::string_view key, std::string_view name, std::string_view data);
  // Removes the key and every key below it; false when there was none.
  bool DeleteKey(std::string_view key);
  bool HasKey(std::string_view key) const;
  const std::vector<Key>& Keys() const { return keys_; }

 private:
  Key* Find(std::string_view key);
  const Key* Find(std::string_view key) const;

  std::vector<Key> keys_;
};

// Reads a file; an absent file reads as empty. Throws std::runtime_error when it cannot be read.
AUTOMATION_API RegistryFile LoadRegistryFile(const std::string& path);
// Reads the file under an exclusive lock, lets `change` edit it and writes it back atomically
// (new file, then rename), creating the folder when missing. Throws std::runtime_error.
AUTOMATION_API void EditRegistryFile(const std::string& path, const std::function<void(RegistryFile&)>& change);

// What a registered in-process class says about itself.
struct ClassEntry {
  Guid clsid;
  std::string progId;
  std::string description;
  std::string modulePath;
  std::string threadingModel;
};

// Writes the standard entries of an in-process server: under the class identifier the
// description, the module as in-process server with its threading model, and the ProgID;
// under the ProgID the description and the class identifier.
AUTOMATION_API void RegisterClass(const ClassEntry& entry, RegistryScope scope);
// Removes those entries from the scope's file; a ProgID is removed only while it still names
// this class. Nothing to remove is no error.
AUTOMATION_API void UnregisterClass(const Guid& clsid, const std::string& progId, RegistryScope scope);

// Lookups over the files in precedence order.
AUTOMATION_API std::optional<Guid> ClassIdFromProgID(std::string_view progId);
AUTOMATION_API std::optional<ClassEntry> FindClass(const Guid& clsid);
// Every class with an in-process server, per-user entries first, each class once.
AUTOMATION_API std::vector<ClassEntry> ListClasses();

}  // namespace automation
