#pragma once
#include <string>

namespace halcyra {

// The folder of the module file this code was linked into, with a trailing "/"; empty when the
// loader cannot tell.
std::string OwnModuleFolder();

}  // namespace halcyra
