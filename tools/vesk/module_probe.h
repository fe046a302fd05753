#pragma once
// Why a token module does not load, in the system loader's own words: libvesk only says that it
// did not, so the tool asks the loader itself.
#include <string>
#include <vector>

namespace vesktool {

// The loader's text for `path`, or empty when the file loads.
std::string LoaderRefusal(const std::string& path);

// The modules a token engine loads when no --module is given: its variable's value, else its
// default name looked up on the loader's search path (the extended engine has a fallback).
std::vector<std::string> EngineModules(int engine);

}  // namespace vesktool
