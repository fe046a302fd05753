#pragma once
// The manual the module carries as the zipped Markdown of a raw-data resource, shown to the user.
#include <windows.h>

#include <string>

namespace halcyra::ui::win {

// Fails with "File not found: " and the name when the module has no such resource.
void ShowManual(HWND Owner, const std::string& SourceName, const std::string& Caption);

}  // namespace halcyra::ui::win
