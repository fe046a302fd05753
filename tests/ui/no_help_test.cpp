// A module without the manual: the help item is hidden and a direct call names the missing source.
#include <QAction>

#include "driver/host/driver_error.h"
#include "driver/manual/markdown_renderer.h"
#include "tests/ui/ui_fixture.h"

namespace halcyra::test {
namespace {

using NoHelpTest = UiFixture;

TEST_F(NoHelpTest, HelpIsHiddenAndRenderingFails) {
  auto window = MakeWindow();
  EXPECT_FALSE(ui::TfrmCommonSettings::HelpFileExists());
  EXPECT_FALSE(window->miHelp()->isVisible());
  EXPECT_FALSE(window->miHelp()->isEnabled());
  try {
    ui::TMarkdownRenderer::Render("help", "Справка", [](const std::filesystem::path&, const std::string&) {});
    ADD_FAILURE();
  } catch (const DriverError& error) {
    EXPECT_STREQ(error.what(), "File not found: help");
  }
}

}  // namespace
}  // namespace halcyra::test
