#pragma once
// The file of the module (shared library or executable) that holds this code, and its version.
// These functions are hidden from the dynamic symbol table, so that each module linking this
// library answers for itself even when another module in the process carries a copy.
#include <string>

#include "driver/support/module_local.h"

namespace halcyra {

// Real path of the module's file (symbolic links resolved), read once and kept.
HALCYRA_MODULE_LOCAL std::string ModulePath();

// ModulePath(), or only its file name when `withoutPath`.
HALCYRA_MODULE_LOCAL std::string ModuleFileName(bool withoutPath);

// The "FileVersion" text of the module's version record; "" when it has none.
HALCYRA_MODULE_LOCAL std::string ModuleVersionText();

}  // namespace halcyra
