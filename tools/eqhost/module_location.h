#pragma once
// Where eqhost finds the driver module it works with, and the files that come with it.
#include <filesystem>
#include <string>

namespace eqhost {

// The folder of eqhost's own program file.
std::string ProgramFolder();

// A build tree keeps every program and module in one folder; an installation keeps the driver
// module and the sample catalog in folders of their own, at a fixed path from the programs.
std::filesystem::path BesideOrInstalled(const std::string& bin, const char* installedFolder, const char* name);

// The module file of `driver` (a ProgID or a class identifier "{...}") as registered; when it is
// not registered, the module beside eqhost or in the installed module folder.
std::string DriverModulePath(const std::string& driver);

}  // namespace eqhost
