#pragma once
// The manual the module carries as the zipped Markdown of a raw-data resource, shown to the
// user: in the platform's web browser control, or, where the system has none, by the default
// application of HTML files, with a message saying so.
#include <windows.h>

#include <string>

namespace halcyra::ui::win {

// Fails with "File not found: " and the name when the module has no such resource.
void ShowManual(HWND Owner, const std::string& SourceName, const std::string& Caption);

// Whether the module carries the manual `SourceName`.
bool ManualExists(const std::string& SourceName);

}  // namespace halcyra::ui::win
