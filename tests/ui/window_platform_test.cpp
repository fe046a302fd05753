// Which Qt platforms the settings window is shown on: those with a display a person sees.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "driver/ui/window_platform.h"
#include "tests/support/case_name.h"

namespace halcyra::ui {
namespace {

struct PlatformCase {
  const char* name;
  // Holds just the variables that are set. One left out is unset, which is not the same as one set
  // to an empty string, as in EmptyDisplay.
  std::map<std::string, std::string> environment;
  bool showsWindows;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on a failure instead
// of the raw bytes of the struct.
void PrintTo(const PlatformCase& c, std::ostream* os) { *os << c.name; }

class WindowPlatformTest : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(WindowPlatformTest, ShowsWindowsOnlyWhereAPersonSeesThem) {
  const PlatformCase& c = GetParam();
  // Takes the place of getenv, so the outcome does not depend on the machine running the test:
  // null for an unset variable, otherwise a pointer into the case's own map, which outlives the
  // call.
  const TEnvironment environment = [&](const char* name) -> const char* {
    const auto found = c.environment.find(name);
    return found == c.environment.end() ? nullptr : found->second.c_str();
  };
  EXPECT_EQ(PlatformShowsWindows(environment), c.showsWindows);
}

// A platform named in QT_QPA_PLATFORM still needs its own display variable. With "wayland;xcb" and
// only DISPLAY set, wayland is unusable but the second choice, xcb, works, so windows are shown;
// "wayland" alone with the same DISPLAY gives false.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPlatformTest,
    ::testing::Values(PlatformCase{"Nothing", {}, false}, PlatformCase{"X11Display", {{"DISPLAY", ":0"}}, true},
                      PlatformCase{"WaylandDisplay", {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
                      PlatformCase{"EmptyDisplay", {{"DISPLAY", ""}}, false},
                      PlatformCase{"Offscreen", {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":0"}}, false},
                      PlatformCase{
                          "OffscreenWithOptions", {{"QT_QPA_PLATFORM", "offscreen:fontengine=freetype"}}, false},
                      PlatformCase{"Minimal", {{"QT_QPA_PLATFORM", "minimal"}}, false},
                      PlatformCase{"XcbWithoutDisplay", {{"QT_QPA_PLATFORM", "xcb"}}, false},
                      PlatformCase{"XcbWithDisplay", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":0"}}, true},
                      PlatformCase{"WaylandWithoutDisplay", {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":0"}}, false},
                      PlatformCase{"FallbackToOffscreen", {{"QT_QPA_PLATFORM", "xcb;offscreen"}}, false},
                      PlatformCase{"FallbackToX11", {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}}, true},
                      PlatformCase{"Framebuffer", {{"QT_QPA_PLATFORM", "linuxfb"}}, true},
                      PlatformCase{"EmptyChoices", {{"QT_QPA_PLATFORM", ";"}}, false}),
    halcyra::test::ByCaseName());

}  // namespace
}  // namespace halcyra::ui
