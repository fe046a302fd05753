#pragma once
// The stack walk of the exception reports, the platform's part.
#include <string>
#include <vector>

namespace halcyra {

// Loads what the first walk needs, so that no report has to.
void PrepareStackTrace();

// Return addresses of the calling thread's stack, innermost first, at most `maxFrames`.
std::vector<const void*> CaptureStack(int maxFrames);

// "[address] +$offset-in-its-module", then the symbol and the offset in it where the platform
// knows them; never the module's name.
std::string StackFrameLine(const void* address);

// The readable form of a mangled C++ name; the name itself when it is not one.
std::string DemangledName(const char* name);

}  // namespace halcyra
