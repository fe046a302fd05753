#pragma once
// Whether the window platform Qt would start on can show a window to a person. Without one
// Qt ends the whole host process; on the offscreen and minimal platforms a modal window
// nobody can see would block the host for ever. Either way the window is refused instead.
#include <functional>
#include <string>

namespace halcyra::ui {

// The environment variable's value, or null when it is not set.
using TEnvironment = std::function<const char*(const char* Name)>;

// True when the platform named by QT_QPA_PLATFORM (each of its ";"-separated choices, options
// after ":" aside), or the default one when it names none, has a display to show windows on.
bool PlatformShowsWindows(const TEnvironment& Environment);

}  // namespace halcyra::ui
