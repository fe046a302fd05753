#pragma once
// The file of the module (shared library or executable) that holds this code, and its version.
// These functions are hidden from the dynamic symbol table, so that each module linking this
// library answers for itself even when another module in the process carries a copy.
#include <string>

namespace halcyra {

// Real path of the module's file (symbolic links resolved), read once and kept.
[[gnu::visibility("hidden")]] std::string ModulePath();

// ModulePath(), or only its file name when `withoutPath`.
[[gnu::visibility("hidden")]] std::string ModuleFileName(bool withoutPath);

// The "FileVersion" text of the module's version record; "" when it has none.
[[gnu::visibility("hidden")]] std::string ModuleVersionText();

}  // namespace halcyra
