#include "driver/ui/window_platform.h"

#include <string_view>

namespace halcyra::ui {
namespace {

bool Set(const TEnvironment& environment, const char* name) {
  const char* value = environment(name);
  return value != nullptr && *value != '\0';
}

// One choice of QT_QPA_PLATFORM, "name:option=value,...".
bool ChoiceShowsWindows(std::string_view choice, const TEnvironment& environment) {
  const std::string_view name = choice.substr(0, choice.find(':'));
  if (name == "offscreen" || name == "minimal" || name == "minimalegl") return false;
  if (name == "xcb") return Set(environment, "DISPLAY");
  if (name == "wayland" || name == "wayland-egl") return Set(environment, "WAYLAND_DISPLAY");
  // Framebuffer, EGL and VNC platforms need no display server.
  return !name.empty();
}

}  // namespace

bool PlatformShowsWindows(const TEnvironment& Environment) {
  const char* platform = Environment("QT_QPA_PLATFORM");
  if (platform == nullptr || *platform == '\0')
    return Set(Environment, "DISPLAY") || Set(Environment, "WAYLAND_DISPLAY");
  // Qt tries the choices in turn: one that can show windows is enough.
  std::string_view choices(platform);
  while (!choices.empty()) {
    const size_t end = choices.find(';');
    if (ChoiceShowsWindows(choices.substr(0, end), Environment)) return true;
    if (end == std::string_view::npos) break;
    choices.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace halcyra::ui
